# vexmora_delay_load(TARGET lib...): TARGET loads these system libraries at their first call instead of
# at start. A program that restricts the library search path as its first step (SetDefaultDllDirectories)
# then gets them from the system folder, never from the folder it was started from; imports resolved at
# start would be looked for there first.
function(vexmora_delay_load target)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(machine i386:x86-64)
  else()
    set(machine i386)
  endif()
  find_program(VEXMORA_DLLTOOL ${MINGW_TRIPLET}-dlltool REQUIRED)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-delayload)
  set(outputs)
  foreach(lib IN LISTS ARGN)
    find_library(VEXMORA_IMPORT_LIB_${lib} NAMES lib${lib}.a REQUIRED)
    set(output ${dir}/lib${lib}.a)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/mkdelaylib.py --nm ${CMAKE_NM} --ar ${CMAKE_AR}
        --dlltool ${VEXMORA_DLLTOOL} --machine ${machine} --dll ${lib}.dll ${VEXMORA_IMPORT_LIB_${lib}} ${output}
      DEPENDS ${PROJECT_SOURCE_DIR}/tools/mkdelaylib.py ${VEXMORA_IMPORT_LIB_${lib}}
      COMMENT "Delay-load import library of ${lib}.dll" VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target}_delayload DEPENDS ${outputs})
  add_dependencies(${target} ${target}_delayload)
  # Searched before the toolchain's own directory, so "-l<lib>" of any linked library finds these. Named
  # relative to the build tree, where Ninja links: the linker orders import sections of the same name by
  # the path of the library they came from, so an absolute path would place them before or after the
  # toolchain's libraries depending on where the tree was checked out.
  file(RELATIVE_PATH relative_dir ${CMAKE_BINARY_DIR} ${dir})
  target_link_options(${target} BEFORE PRIVATE -L${relative_dir})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${outputs})
endfunction()
