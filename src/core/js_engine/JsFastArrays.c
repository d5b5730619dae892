// The engine, with the helpers of JsFastArrays.h beside it: they read its own structures.
#include "quickjs.c"

#include "JsFastArrays.h"

// Reads the engine's object directly: the pointer handed out is the array's own storage, with no
// reference taken, so the values must not be freed by the caller.
int zt_js_dense_array(JSValueConst value, JSValue** values, uint32_t* count) {
    if (JS_VALUE_GET_TAG(value) != JS_TAG_OBJECT) return 0;
    JSObject* p = JS_VALUE_GET_OBJ(value);
    // Only the Array class qualifies, and only while its elements sit in one contiguous block
    // (fast_array).
    if (p->class_id != JS_CLASS_ARRAY || !p->fast_array) return 0;
    *values = p->u.array.u.values;
    *count = p->u.array.count;
    return 1;
}

int zt_js_plain_array(JSContext* ctx, JSValueConst value) {
    if (JS_VALUE_GET_TAG(value) != JS_TAG_OBJECT) return 0;
    JSObject* p = JS_VALUE_GET_OBJ(value);
    // Any own property added, any attribute or prototype changed gives the array a shape of its own.
    if (p->class_id != JS_CLASS_ARRAY || !p->fast_array || !p->extensible || p->shape != ctx->array_shape) return 0;
    const JSValue length = p->prop[0].u.value;
    // The length must be an int equal to the count held; for example, length 5 over 3 held
    // elements fails.
    return JS_VALUE_GET_TAG(length) == JS_TAG_INT && (uint32_t)JS_VALUE_GET_INT(length) == p->u.array.count;
}

JSValue zt_js_new_array_from(JSContext* ctx, const JSValue* values, uint32_t count) {
    if (count > INT32_MAX) return JS_ThrowRangeError(ctx, "the array is too long");
    JSValue array = JS_NewArray(ctx);
    if (JS_IsException(array) || count == 0) return array;
    JSObject* p = JS_VALUE_GET_OBJ(array);
    // expand_fast_array grows the element block to hold count; on failure the new array is
    // released and an exception returned.
    if (expand_fast_array(ctx, p, count)) {
        JS_FreeValue(ctx, array);
        return JS_EXCEPTION;
    }
    for (uint32_t i = 0; i < count; i++) p->u.array.u.values[i] = JS_DupValue(ctx, values[i]);
    p->u.array.count = count;
    p->prop[0].u.value = JS_NewInt32(ctx, (int32_t)count);
    return array;
}

int zt_js_array_set_tail(JSContext* ctx, JSValueConst array, uint32_t from, const JSValue* tail, uint32_t count) {
    // from <= old count keeps old - from from wrapping below zero; from <= count keeps the tail's
    // size, count - from, from wrapping.
    if (count > INT32_MAX || !zt_js_plain_array(ctx, array) || from > count ||
        from > JS_VALUE_GET_OBJ(array)->u.array.count) {
        JS_ThrowInternalError(ctx, "the array cannot be changed");
        return -1;
    }
    JSObject* p = JS_VALUE_GET_OBJ(array);
    // Capacity (u1.size) grows only when short; a shrinking array keeps its block.
    if (count > p->u.array.u1.size && expand_fast_array(ctx, p, count)) return -1;
    // The values dropped are freed once the array holds its new ones, in case freeing them frees
    // anything else that looks at it.
    const uint32_t old = p->u.array.count;
    JSValue* dropped = NULL;
    // For example, with old 10, from 7 and count 12, elements 7..9 are saved, tail[0..4] fills
    // 7..11, then the three saved are freed.
    const uint32_t dropCount = old - from;
    if (dropCount > 0) {
        dropped = js_malloc(ctx, sizeof(JSValue) * dropCount);
        if (!dropped) return -1;
        memcpy(dropped, p->u.array.u.values + from, sizeof(JSValue) * dropCount);
    }
    for (uint32_t i = from; i < count; i++) p->u.array.u.values[i] = JS_DupValue(ctx, tail[i - from]);
    p->u.array.count = count;
    p->prop[0].u.value = JS_NewInt32(ctx, (int32_t)count);
    for (uint32_t i = 0; i < dropCount; i++) JS_FreeValue(ctx, dropped[i]);
    js_free(ctx, dropped);
    return 0;
}

JSValue zt_js_new_unfilled_float64_array(JSContext* ctx, JSValueConst constructor, uint32_t length, double** values) {
    // Computed in 64 bits so length times eight cannot wrap: 300,000,000 numbers are 2.4e9 bytes,
    // past INT32_MAX, and refused.
    const uint64_t bytes = (uint64_t)length * sizeof(double);
    if (bytes > INT32_MAX) return JS_ThrowRangeError(ctx, "invalid array buffer length");
    uint8_t* data = js_malloc(ctx, max_int((int)bytes, 1));
    if (!data) return JS_EXCEPTION;
    // The buffer takes over data and frees it with js_array_buffer_free; data is freed here only
    // when the buffer fails.
    JSValue buffer = js_array_buffer_constructor3(ctx, JS_UNDEFINED, bytes, JS_CLASS_ARRAY_BUFFER, data,
                                                  js_array_buffer_free, NULL, FALSE);
    if (JS_IsException(buffer)) {
        js_free(ctx, data);
        return buffer;
    }
    // The constructor given the buffer alone makes a view over all of it; the array holds its own
    // reference to it.
    JSValue array = JS_CallConstructor(ctx, constructor, 1, (JSValueConst*)&buffer);
    JS_FreeValue(ctx, buffer);
    if (!JS_IsException(array)) *values = (double*)data;
    return array;
}

static void zt_js_free_values(JSContext* ctx, JSValue* values, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) JS_FreeValue(ctx, values[i]);
}

JSValue zt_js_new_object_like(JSContext* ctx, JSValueConst model, JSValueConst proto, JSValue* values, uint32_t count) {
    if (JS_VALUE_GET_TAG(model) != JS_TAG_OBJECT || JS_VALUE_GET_TAG(proto) != JS_TAG_OBJECT) {
        zt_js_free_values(ctx, values, count);
        return JS_UNDEFINED;
    }
    JSObject* m = JS_VALUE_GET_OBJ(model);
    JSShape* sh = m->shape;
    int plain = m->class_id == JS_CLASS_OBJECT && !m->is_exotic && sh->proto == JS_VALUE_GET_OBJ(proto) &&
                sh->prop_count == (int)count && sh->deleted_prop_count == 0;
    JSShapeProperty* prs = get_shape_prop(sh);
    for (uint32_t i = 0; plain && i < count; i++)
        plain = prs[i].atom != JS_ATOM_NULL && (prs[i].flags & JS_PROP_TMASK) == JS_PROP_NORMAL;
    if (!plain) {
        zt_js_free_values(ctx, values, count);
        return JS_UNDEFINED;
    }
    // The new object shares the model's shape, its count raised, so names, attributes and order
    // come at once.
    JSValue obj = JS_NewObjectFromShape(ctx, js_dup_shape(sh), JS_CLASS_OBJECT);
    if (JS_IsException(obj)) {
        zt_js_free_values(ctx, values, count);
        return obj;
    }
    JSObject* p = JS_VALUE_GET_OBJ(obj);
    // The values move in undulicated: the caller's references become the object's.
    for (uint32_t i = 0; i < count; i++) p->prop[i].u.value = values[i];
    p->extensible = m->extensible;
    return obj;
}
