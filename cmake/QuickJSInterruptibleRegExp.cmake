# Mends of QuickJS 2021-03-27 so that a regular expression's match honours the runtime's
# interrupt handler, as the interpreter's own loop does. This release's matcher never asks it: a
# pattern that backtracks without end (/^(a+)+$/ over 'aaaa…b') held its thread past any time
# limit or cancellation. As later releases of the engine do, the matcher now asks the runtime
# through lre_check_timeout every 10000 steps (backtracks, jumps and loop turns) and returns
# LRE_RET_TIMEOUT when told to stop; the engine then throws its uncatchable "interrupted" error,
# the one a script stopped by the interrupt handler gets anywhere else.
# Included by QuickJS.cmake, which applies them with the mends of its own.

zt_quickjs_mend_file(libregexp.h
"void *lre_realloc(void *opaque, void *ptr, size_t size);
"
"void *lre_realloc(void *opaque, void *ptr, size_t size);
/* must be provided by the user: nonzero when the match must stop */
LRE_BOOL lre_check_timeout(void *opaque);

/* lre_exec() results besides 0 (no match) and 1 (match) */
#define LRE_RET_MEMORY_ERROR (-1)
#define LRE_RET_TIMEOUT      (-2)
")

zt_quickjs_mend_file(libregexp.c
"    void *opaque; /* used for stack overflow check */
"
"    void *opaque; /* used for stack overflow check */
    int interrupt_counter; /* steps left before the next lre_check_timeout() */
")

zt_quickjs_mend_file(libregexp.c
"/* return 1 if match, 0 if not match or -1 if error. */
static intptr_t lre_exec_backtrack(REExecContext *s, uint8_t **capture,
                                   StackInt *stack, int stack_len,
                                   const uint8_t *pc, const uint8_t *cptr,
                                   BOOL no_recurse)
{"
"#define LRE_INTERRUPT_COUNTER_INIT 10000

/* nonzero when the user asks the match to stop, asked every LRE_INTERRUPT_COUNTER_INIT steps */
static no_inline int lre_poll_timeout(REExecContext *s)
{
    if (unlikely(--s->interrupt_counter <= 0)) {
        s->interrupt_counter = LRE_INTERRUPT_COUNTER_INIT;
        if (lre_check_timeout(s->opaque))
            return 1;
    }
    return 0;
}

/* return 1 if match, 0 if not match, LRE_RET_MEMORY_ERROR or LRE_RET_TIMEOUT. */
static intptr_t lre_exec_backtrack(REExecContext *s, uint8_t **capture,
                                   StackInt *stack, int stack_len,
                                   const uint8_t *pc, const uint8_t *cptr,
                                   BOOL no_recurse)
{")

# Every backtrack, whatever state it pops.
zt_quickjs_mend_file(libregexp.c
"            recurse:
                for(;;) {
                    if (s->state_stack_len == 0)
                        return ret;
"
"            recurse:
                for(;;) {
                    if (lre_poll_timeout(s))
                        return LRE_RET_TIMEOUT;
                    if (s->state_stack_len == 0)
                        return ret;
")

zt_quickjs_mend_file(libregexp.c
"        case REOP_goto:
            val = get_u32(pc);
            pc += 4 + (int)val;
            break;
"
"        case REOP_goto:
            val = get_u32(pc);
            pc += 4 + (int)val;
            if (lre_poll_timeout(s))
                return LRE_RET_TIMEOUT;
            break;
")

zt_quickjs_mend_file(libregexp.c
"            if (--stack[stack_len - 1] != 0) {
                pc += (int)val;
            }
            break;
"
"            if (--stack[stack_len - 1] != 0) {
                pc += (int)val;
                if (lre_poll_timeout(s))
                    return LRE_RET_TIMEOUT;
            }
            break;
")

# The quantified atom's own match gives its failures on.
zt_quickjs_mend_file(libregexp.c
"                    if (res == -1)
                        return res;
"
"                    if (res == LRE_RET_MEMORY_ERROR || res == LRE_RET_TIMEOUT)
                        return res;
")

zt_quickjs_mend_file(libregexp.c
"    s->opaque = opaque;

    s->state_size"
"    s->opaque = opaque;
    s->interrupt_counter = LRE_INTERRUPT_COUNTER_INIT;

    s->state_size")

# The runtime's side: its interrupt handler decides, and a stopped match ends the script.
zt_quickjs_mend(
"void *lre_realloc(void *opaque, void *ptr, size_t size)
{
    JSContext *ctx = opaque;
    /* No JS exception is raised here */
    return js_realloc_rt(ctx->rt, ptr, size);
}
"
"void *lre_realloc(void *opaque, void *ptr, size_t size)
{
    JSContext *ctx = opaque;
    /* No JS exception is raised here */
    return js_realloc_rt(ctx->rt, ptr, size);
}

BOOL lre_check_timeout(void *opaque)
{
    JSContext *ctx = opaque;
    JSRuntime *rt = ctx->rt;
    return rt->interrupt_handler &&
        rt->interrupt_handler(rt, rt->interrupt_opaque);
}

/* the exception of a failed lre_exec(): a match the interrupt handler stopped ends the script
   as the interpreter's own check does */
static void js_throw_regexp_failure(JSContext *ctx, int ret)
{
    if (ret == LRE_RET_TIMEOUT) {
        JS_ThrowInternalError(ctx, \"interrupted\");
        JS_SetUncatchableError(ctx, ctx->rt->current_exception, TRUE);
    } else {
        JS_ThrowInternalError(ctx, \"out of memory in regexp execution\");
    }
}
")

# RegExp.prototype.exec, behind test, match, matchAll, replace, search and split.
zt_quickjs_mend(
"        } else {
            JS_ThrowInternalError(ctx, \"out of memory in regexp execution\");
            goto fail;
        }
        JS_FreeValue(ctx, str_val);
"
"        } else {
            js_throw_regexp_failure(ctx, ret);
            goto fail;
        }
        JS_FreeValue(ctx, str_val);
")

# The deletion that a global replace with an empty text takes.
zt_quickjs_mend(
"            } else {
                JS_ThrowInternalError(ctx, \"out of memory in regexp execution\");
                goto fail;
            }
            break;
"
"            } else {
                js_throw_regexp_failure(ctx, ret);
                goto fail;
            }
            break;
")
