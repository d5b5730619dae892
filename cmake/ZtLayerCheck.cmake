if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Each layer includes only itself and the layers below it:
#   core -> models -> services -> presentation -> addin -> addin_default / commands -> pages -> app
# l10n sees core only and is seen from services up (the metrics make texts in the active
# language); the web view (presentation/widgets/html_view) sees core only and is seen from addin up;
# the metrics views (presentation/metrics) see presentation and are seen from pages up.
# Tests below tests/<layer> follow their layer's rule.
# A header's first folder names its layer; includes of other forms ("ui_*.h", same-folder
# names) are not checked.
set(ZT_LAYERS_core core)
set(ZT_LAYERS_models core models)
set(ZT_LAYERS_services ${ZT_LAYERS_models} l10n services)
set(ZT_LAYERS_l10n core l10n)
set(ZT_LAYERS_html_view core html_view)
set(ZT_LAYERS_presentation ${ZT_LAYERS_services} l10n presentation)
set(ZT_LAYERS_metrics_presentation ${ZT_LAYERS_presentation} metrics_presentation)
set(ZT_LAYERS_addin ${ZT_LAYERS_presentation} html_view addin)
set(ZT_LAYERS_addin_default ${ZT_LAYERS_addin} addin_default)
set(ZT_LAYERS_commands ${ZT_LAYERS_addin} commands)
set(ZT_LAYERS_pages ${ZT_LAYERS_addin_default} commands metrics_presentation pages)
set(ZT_LAYERS_app ${ZT_LAYERS_pages} app)

# The layer of a path below src/ (or tests/); "" when it is none.
function(zt_layer_of path out)
  if(path MATCHES "^presentation/widgets/html_view/")
    set(layer html_view)
  elseif(path MATCHES "^presentation/metrics/")
    set(layer metrics_presentation)
  else()
    string(REGEX REPLACE "/.*" "" layer "${path}")
  endif()
  if(NOT DEFINED ZT_LAYERS_${layer})
    set(layer "")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# Sets `out` to the includes of the sources below `root` that reach above their layer.
function(zt_find_upward_includes root out)
  set(found "")
  file(GLOB_RECURSE files "${root}/*.h" "${root}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel "${root}" "${file}")
    zt_layer_of("${rel}" layer)
    if(NOT layer)
      continue()
    endif()
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      zt_layer_of("${included}" target)
      if(target AND NOT target IN_LIST ZT_LAYERS_${layer})
        get_filename_component(top "${root}" NAME)
        string(APPEND found "\n  ${top}/${rel}: the ${layer} layer includes \"${included}\" of ${target}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Fails (at configure time, or the build step that runs this file) on an upward include below
# src/ or tests/ of the source tree.
function(zt_check_layers source_dir)
  set(faults "")
  foreach(top src tests)
    zt_find_upward_includes("${source_dir}/${top}" found)
    string(APPEND faults "${found}")
  endforeach()
  if(faults)
    message(FATAL_ERROR "A layer includes a layer above it (see cmake/ZtLayerCheck.cmake):${faults}")
  endif()
endfunction()

# As a build step: cmake -DZT_SOURCE_DIR=<source tree> -DZT_STAMP=<file> -P ZtLayerCheck.cmake
if(CMAKE_SCRIPT_MODE_FILE AND ZT_SOURCE_DIR)
  zt_check_layers("${ZT_SOURCE_DIR}")
  file(TOUCH "${ZT_STAMP}")
endif()
