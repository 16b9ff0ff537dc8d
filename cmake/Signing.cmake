# Authenticode signatures (SHA-256) made with osslsigncode.
#
# Included, it offers:
#   vexmora_sign_target(TARGET CERT <file> [KEY <file>] [PASSWORD_FILE <file>] [TIMESTAMP_URL <url>]
#                       [DESCRIPTION <text>] [INFO_URL <url>])
#     signs the target's file in place after every link; the target relinks when the certificate or key
#     changes.
#   vexmora_sign_file(OUTPUT <file> INPUT <file> CERT ... (as above))
#     a custom command that makes a signed copy of INPUT.
# CERT is a PEM file (the signing certificate, then any intermediate authorities) with KEY its PEM key,
# or a PKCS#12 file (.p12, .pfx) holding both, with KEY empty or the same file. PASSWORD_FILE holds the
# password of an encrypted key or PKCS#12 file, so it never shows on a command line. TIMESTAMP_URL names
# an RFC 3161 time-stamp server.
#
# Run as a script (cmake -DVEXMORA_SIGN_...=... -P Signing.cmake), it makes one signature: into a
# temporary file first, moved over the output only when complete. When signing fails, nothing is left at
# the output, not even an unsigned program signed in place, so the next build does the step again.

if(CMAKE_SCRIPT_MODE_FILE)
  set(partial "${VEXMORA_SIGN_OUT}.signing")
  file(REMOVE "${partial}")
  set(args sign -h sha256)
  if(VEXMORA_SIGN_PKCS12)
    list(APPEND args -pkcs12 "${VEXMORA_SIGN_CERT}")
  else()
    list(APPEND args -certs "${VEXMORA_SIGN_CERT}" -key "${VEXMORA_SIGN_KEY}")
  endif()
  if(VEXMORA_SIGN_PASSWORD_FILE)
    list(APPEND args -readpass "${VEXMORA_SIGN_PASSWORD_FILE}")
  endif()
  if(VEXMORA_SIGN_DESCRIPTION)
    list(APPEND args -n "${VEXMORA_SIGN_DESCRIPTION}")
  endif()
  if(VEXMORA_SIGN_INFO_URL)
    list(APPEND args -i "${VEXMORA_SIGN_INFO_URL}")
  endif()
  if(VEXMORA_SIGN_TIMESTAMP_URL)
    list(APPEND args -ts "${VEXMORA_SIGN_TIMESTAMP_URL}")
  endif()
  execute_process(COMMAND "${VEXMORA_SIGN_TOOL}" ${args} -in "${VEXMORA_SIGN_IN}" -out "${partial}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT EXISTS "${partial}")
    file(REMOVE "${partial}")
    if(VEXMORA_SIGN_IN STREQUAL VEXMORA_SIGN_OUT)
      file(REMOVE "${VEXMORA_SIGN_OUT}")
    endif()
    message(FATAL_ERROR "Signing ${VEXMORA_SIGN_OUT} failed (${result}):\n${output}")
  endif()
  file(RENAME "${partial}" "${VEXMORA_SIGN_OUT}")
  return()
endif()

find_program(VEXMORA_OSSLSIGNCODE osslsigncode DOC "osslsigncode, which makes the Authenticode signatures")

# _vexmora_sign_command(OUT_VAR IN OUT ARGN): the command that signs IN into OUT, and in OUT_VAR_FILES
# the files it depends on.
function(_vexmora_sign_command out_var in out)
  cmake_parse_arguments(S "" "CERT;KEY;PASSWORD_FILE;TIMESTAMP_URL;DESCRIPTION;INFO_URL" "" ${ARGN})
  if(NOT VEXMORA_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing ${out} needs osslsigncode (scripts/bootstrap.sh installs it)")
  endif()
  set(pkcs12 OFF)
  if(S_CERT MATCHES "\\.([pP]12|[pP][fF][xX])$")
    set(pkcs12 ON)
    if(S_KEY AND NOT S_KEY STREQUAL S_CERT)
      message(FATAL_ERROR "The PKCS#12 file ${S_CERT} holds the key too; leave the key empty, not '${S_KEY}'")
    endif()
    set(S_KEY "")
  elseif(NOT S_CERT OR NOT S_KEY)
    message(FATAL_ERROR "Signing ${out} needs a PEM certificate and its key, or a PKCS#12 file "
      "(certificate '${S_CERT}', key '${S_KEY}')")
  endif()
  foreach(file IN ITEMS "${S_CERT}" "${S_KEY}" "${S_PASSWORD_FILE}")
    if(file AND NOT EXISTS "${file}")
      message(FATAL_ERROR "Signing ${out}: ${file} does not exist")
    endif()
  endforeach()
  if(S_TIMESTAMP_URL AND NOT S_TIMESTAMP_URL MATCHES "^https?://[^ \"]+$")
    message(FATAL_ERROR "The time-stamp server must be an http or https address, not '${S_TIMESTAMP_URL}'")
  endif()
  set(${out_var} ${CMAKE_COMMAND} "-DVEXMORA_SIGN_TOOL=${VEXMORA_OSSLSIGNCODE}" "-DVEXMORA_SIGN_IN=${in}"
    "-DVEXMORA_SIGN_OUT=${out}" "-DVEXMORA_SIGN_CERT=${S_CERT}" "-DVEXMORA_SIGN_KEY=${S_KEY}"
    "-DVEXMORA_SIGN_PKCS12=${pkcs12}" "-DVEXMORA_SIGN_PASSWORD_FILE=${S_PASSWORD_FILE}"
    "-DVEXMORA_SIGN_TIMESTAMP_URL=${S_TIMESTAMP_URL}" "-DVEXMORA_SIGN_DESCRIPTION=${S_DESCRIPTION}"
    "-DVEXMORA_SIGN_INFO_URL=${S_INFO_URL}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" PARENT_SCOPE)
  set(files "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" "${S_CERT}")
  foreach(file IN ITEMS "${S_KEY}" "${S_PASSWORD_FILE}")
    if(file)
      list(APPEND files "${file}")
    endif()
  endforeach()
  set(${out_var}_FILES ${files} PARENT_SCOPE)
endfunction()

function(vexmora_sign_target target)
  _vexmora_sign_command(command "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>" ${ARGN})
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${command}
    COMMENT "Signing $<TARGET_FILE_NAME:${target}>" VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${command_FILES})
endfunction()

function(vexmora_sign_file)
  cmake_parse_arguments(F "" "OUTPUT;INPUT" "" ${ARGN})
  _vexmora_sign_command(command "${F_INPUT}" "${F_OUTPUT}" ${F_UNPARSED_ARGUMENTS})
  get_filename_component(name "${F_OUTPUT}" NAME)
  add_custom_command(OUTPUT "${F_OUTPUT}" COMMAND ${command}
    DEPENDS "${F_INPUT}" ${command_FILES} COMMENT "Signing ${name}" VERBATIM)
endfunction()
