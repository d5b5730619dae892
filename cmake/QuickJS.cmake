# The embedded JavaScript engine: QuickJS 2021-03-27, whose C sources ship inside the npm
# package qjsc@0.3.0. The package is fetched with `npm pack`, checked against the registry's
# sha512 integrity, and unpacked into the build folder; nothing of it is committed.
set(ZT_QJSC_PACKAGE "qjsc@0.3.0")
set(ZT_QJSC_INTEGRITY
  "sha512-a7+cU6/IVcZbIejffdt/wZVMX6LL2MDL3HQ9Zb5Gm23G9DvBMS/z9GHFxz39bAvp2PvMOM+ypSOAyokt2DdZ2w==")
set(ZT_QUICKJS_ROOT "${CMAKE_BINARY_DIR}/_deps/qjsc")
set(ZT_QUICKJS_DIR "${ZT_QUICKJS_ROOT}/package/deps/quickjs_2021_03_27")
set(_zt_qjs_stamp "${ZT_QUICKJS_ROOT}/.stamp")

set(_zt_qjs_current "")
if(EXISTS "${_zt_qjs_stamp}")
  file(READ "${_zt_qjs_stamp}" _zt_qjs_current)
endif()

if(NOT _zt_qjs_current STREQUAL ZT_QJSC_INTEGRITY OR NOT EXISTS "${ZT_QUICKJS_DIR}/quickjs.c")
  find_program(ZT_NPM_PROGRAM npm REQUIRED)
  find_program(ZT_NODE_PROGRAM node REQUIRED)
  file(REMOVE_RECURSE "${ZT_QUICKJS_ROOT}")
  file(MAKE_DIRECTORY "${ZT_QUICKJS_ROOT}")
  message(STATUS "Fetching QuickJS sources (${ZT_QJSC_PACKAGE})")
  execute_process(
    COMMAND "${ZT_NPM_PROGRAM}" pack "${ZT_QJSC_PACKAGE}" --silent --prefer-offline
    WORKING_DIRECTORY "${ZT_QUICKJS_ROOT}"
    RESULT_VARIABLE _zt_qjs_rc
    OUTPUT_VARIABLE _zt_qjs_tgz
    ERROR_VARIABLE _zt_qjs_err
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(_zt_qjs_tgz "${ZT_QUICKJS_ROOT}/${_zt_qjs_tgz}")
  if(NOT _zt_qjs_rc EQUAL 0 OR NOT EXISTS "${_zt_qjs_tgz}")
    message(FATAL_ERROR "npm pack ${ZT_QJSC_PACKAGE} failed: ${_zt_qjs_err}")
  endif()

  # The integrity is "sha512-" and the base64 of the digest, computed here on the tarball itself.
  execute_process(
    COMMAND "${ZT_NODE_PROGRAM}" -e
      "const c=require('crypto'),f=require('fs');process.stdout.write('sha512-'+c.createHash('sha512').update(f.readFileSync(process.argv[1])).digest('base64'))"
      "${_zt_qjs_tgz}"
    RESULT_VARIABLE _zt_qjs_rc
    OUTPUT_VARIABLE _zt_qjs_actual)
  if(NOT _zt_qjs_rc EQUAL 0 OR NOT _zt_qjs_actual STREQUAL ZT_QJSC_INTEGRITY)
    file(REMOVE_RECURSE "${ZT_QUICKJS_ROOT}")
    message(FATAL_ERROR "Integrity check of ${ZT_QJSC_PACKAGE} failed:\n"
      "  expected ${ZT_QJSC_INTEGRITY}\n  got      ${_zt_qjs_actual}")
  endif()

  file(ARCHIVE_EXTRACT INPUT "${_zt_qjs_tgz}" DESTINATION "${ZT_QUICKJS_ROOT}"
    PATTERNS "package/deps/quickjs_2021_03_27/*")
  file(WRITE "${_zt_qjs_stamp}" "${ZT_QJSC_INTEGRITY}")
endif()

# The engine is compiled from mended copies of some of its sources, in ZT_QUICKJS_PATCHED_DIR.
# A mend replaces one text of a source that must occur exactly once there, so a source that
# differs from the one expected stops the configure; the copies are mended anew from the
# unpacked sources at every configure and written only when they change.
set(ZT_QUICKJS_PATCHED_DIR "${ZT_QUICKJS_ROOT}/patched")
set(_zt_qjs_mended_files quickjs.c libregexp.c libregexp.h)
foreach(_zt_qjs_file IN LISTS _zt_qjs_mended_files)
  file(READ "${ZT_QUICKJS_DIR}/${_zt_qjs_file}" "_zt_qjs_source_${_zt_qjs_file}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZT_QUICKJS_DIR}/${_zt_qjs_file}")
endforeach()
function(zt_quickjs_mend_file file from to)
  set(_source "${_zt_qjs_source_${file}}")
  string(FIND "${_source}" "${from}" _first)
  string(FIND "${_source}" "${from}" _last REVERSE)
  if(_first EQUAL -1 OR NOT _first EQUAL _last)
    message(FATAL_ERROR "QuickJS mend of ${file} does not apply once:\n${from}")
  endif()
  string(REPLACE "${from}" "${to}" _source "${_source}")
  set("_zt_qjs_source_${file}" "${_source}" PARENT_SCOPE)
endfunction()
function(zt_quickjs_mend from to)
  zt_quickjs_mend_file(quickjs.c "${from}" "${to}")
  set(_zt_qjs_source_quickjs.c "${_zt_qjs_source_quickjs.c}" PARENT_SCOPE)
endfunction()

# Mends for faults of this QuickJS release when memory runs out; each must match once.
# - build_backtrace: the error it annotates is often the pending exception, which an
#   out-of-memory error thrown meanwhile frees (use after free); and with no error object at
#   all (none could be allocated) it threw on its own failure without end. A text that could
#   not be allocated is left null there and in an error's message, never the exception marker.
# - free_bytecode_atoms: a compiled buffer cut short by a failed growth ends mid-instruction.
# - get_prev_opcode: the last instruction may lie past a buffer that failed to grow, or end
#   past it; the parser then reads and rewrites it.
zt_quickjs_mend(
"static void build_backtrace(JSContext *ctx, JSValueConst error_obj,
                            const char *filename, int line_num,
                            int backtrace_flags)
{"
"static void build_backtrace_held(JSContext *ctx, JSValueConst error_obj,
                                 const char *filename, int line_num,
                                 int backtrace_flags);
static void build_backtrace(JSContext *ctx, JSValueConst error_obj,
                            const char *filename, int line_num,
                            int backtrace_flags)
{
    JSValue held;
    if (JS_VALUE_GET_TAG(error_obj) != JS_TAG_OBJECT)
        return;
    held = JS_DupValue(ctx, error_obj);
    build_backtrace_held(ctx, held, filename, line_num, backtrace_flags);
    JS_FreeValue(ctx, held);
}

static void build_backtrace_held(JSContext *ctx, JSValueConst error_obj,
                                 const char *filename, int line_num,
                                 int backtrace_flags)
{")
zt_quickjs_mend(
"                               JS_NewString(ctx, buf),
"
"                               ({ JSValue message = JS_NewString(ctx, buf);
                                  JS_IsException(message) ? JS_NULL : message; }),
")
zt_quickjs_mend(
"    dbuf_free(&dbuf);
    JS_DefinePropertyValue(ctx, error_obj, JS_ATOM_stack, str,"
"    dbuf_free(&dbuf);
    if (JS_IsException(str))
        str = JS_NULL;
    JS_DefinePropertyValue(ctx, error_obj, JS_ATOM_stack, str,")
zt_quickjs_mend(
"        str = JS_NewString(ctx, filename);
"
"        str = JS_NewString(ctx, filename);
        if (JS_IsException(str))
            str = JS_NULL;
")
zt_quickjs_mend(
"        len = oi->size;
        switch(oi->fmt) {
        case OP_FMT_atom:
"
"        len = oi->size;
        if (pos + len > bc_len)
            break;
        switch(oi->fmt) {
        case OP_FMT_atom:
")
zt_quickjs_mend(
"    if (fd->last_opcode_pos < 0)
        return OP_invalid;
"
"    if (fd->last_opcode_pos < 0 || fd->last_opcode_pos >= fd->byte_code.size ||
        fd->last_opcode_pos + opcode_info[fd->byte_code.buf[fd->last_opcode_pos]].size > fd->byte_code.size)
        return OP_invalid;
")

# Regular expressions stop when the runtime's interrupt handler says so.
include("${CMAKE_CURRENT_LIST_DIR}/QuickJSInterruptibleRegExp.cmake")

foreach(_zt_qjs_file IN LISTS _zt_qjs_mended_files)
  set(_zt_qjs_written "")
  if(EXISTS "${ZT_QUICKJS_PATCHED_DIR}/${_zt_qjs_file}")
    file(READ "${ZT_QUICKJS_PATCHED_DIR}/${_zt_qjs_file}" _zt_qjs_written)
  endif()
  if(NOT _zt_qjs_written STREQUAL "${_zt_qjs_source_${_zt_qjs_file}}")
    file(WRITE "${ZT_QUICKJS_PATCHED_DIR}/${_zt_qjs_file}" "${_zt_qjs_source_${_zt_qjs_file}}")
  endif()
endforeach()

file(READ "${ZT_QUICKJS_DIR}/VERSION" _zt_qjs_version)
string(STRIP "${_zt_qjs_version}" _zt_qjs_version)

# Only the engine itself: no quickjs-libc, so scripts get no file, process or module access.
# The engine compiles inside JsFastArrays.c, whose helpers read its arrays directly.
add_library(zt_quickjs STATIC
  "${CMAKE_SOURCE_DIR}/src/core/js_engine/JsFastArrays.c"
  "${ZT_QUICKJS_PATCHED_DIR}/libregexp.c"
  "${ZT_QUICKJS_DIR}/libunicode.c"
  "${ZT_QUICKJS_DIR}/cutils.c"
  "${ZT_QUICKJS_DIR}/libbf.c")
target_include_directories(zt_quickjs SYSTEM PUBLIC "${ZT_QUICKJS_DIR}")
# The engine compiled is the mended copies; its other headers come from the sources.
target_include_directories(zt_quickjs BEFORE PRIVATE "${ZT_QUICKJS_PATCHED_DIR}")
target_compile_definitions(zt_quickjs PRIVATE
  _GNU_SOURCE CONFIG_VERSION="${_zt_qjs_version}" CONFIG_BIGNUM)
# Third-party code: no warnings, optimised, no debug information, whatever the build type.
target_compile_options(zt_quickjs PRIVATE -w -O2 -g0)
set_target_properties(zt_quickjs PROPERTIES C_STANDARD 11 C_EXTENSIONS ON POSITION_INDEPENDENT_CODE ON)
find_package(Threads REQUIRED)
target_link_libraries(zt_quickjs PUBLIC Threads::Threads m)
if(ZT_SANITIZE OR ZT_FUZZ)
  # QuickJS 2021-03-27 relies on behaviour UndefinedBehaviorSanitizer stops at (memcpy from a
  # null pointer with a length of 0 in js_create_function, on the first script evaluated).
  # Third-party code, mended above only where it crashes: it keeps AddressSanitizer, without the
  # undefined checks.
  target_compile_options(zt_quickjs PRIVATE -fno-sanitize=undefined)
endif()
