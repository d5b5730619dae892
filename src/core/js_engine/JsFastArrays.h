#pragma once

// A few quick ways with arrays that the engine's public interface lacks, built with the engine
// itself (JsFastArrays.c compiles it) so that they see its arrays as they are.

#include <stdint.h>

#include <quickjs.h>

#ifdef __cplusplus
extern "C" {
#endif

// The elements of an Array held densely (none is a hole or an accessor): 1 with `values` and
// `count` set, 0 for any other value. The values stay where they are until the array changes.
int zt_js_dense_array(JSValueConst value, JSValue** values, uint32_t* count);

// Whether an Array is as the engine makes a new one apart from its elements: held densely,
// extensible, with no own property but its elements and a writable length equal to their count,
// and the array prototype.
int zt_js_plain_array(JSContext* ctx, JSValueConst value);

// A new Array of the values, each duplicated, made in one step; an exception when the engine
// cannot hold it.
JSValue zt_js_new_array_from(JSContext* ctx, const JSValue* values, uint32_t count);

// Makes a plain array (see zt_js_plain_array) hold `count` values, each duplicated, when its first
// `from` elements are already the first `from` of them: `tail` holds the others (count - from), which
// replace, add or drop the array's. 0 when done; -1 with an exception when the engine cannot hold
// them, the array is not plain, or `from` is past the array's length or `count`.
int zt_js_array_set_tail(JSContext* ctx, JSValueConst array, uint32_t from, const JSValue* tail, uint32_t count);

// A new typed array made by `constructor` (Float64Array) over `length` numbers its caller writes
// every one of: they are not cleared first. Counted against the runtime's memory as any array.
// `values` is where they lie; an exception when the engine cannot hold them.
JSValue zt_js_new_unfilled_float64_array(JSContext* ctx, JSValueConst constructor, uint32_t length, double** values);

// A new object like `model`: of its class (a plain object), its prototype `proto`, its properties
// with their attributes in their order, each a plain value, and as extensible; `values` (`count`,
// one per property, in order) are its properties' values, taken over. Made in one step, without
// adding its properties one by one. Undefined, with the values freed, when `model` is not such an
// object, has another prototype or another count of properties; an exception when the engine
// cannot hold it.
JSValue zt_js_new_object_like(JSContext* ctx, JSValueConst model, JSValueConst proto, JSValue* values, uint32_t count);

#ifdef __cplusplus
}
#endif
