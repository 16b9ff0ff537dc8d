# Which setup programs a build may run, checked when it is configured.
#
# Included, it offers:
#   vexmora_check_publisher_policy()
#     fails the configuration when VEXMORA_SETUP_SIGNER_NAME cannot be written into the program, or when
#     VEXMORA_SETUP_SIGNERS is empty, VEXMORA_SETUP_ANY_TRUSTED_PUBLISHER is off and one of
#     VEXMORA_WEB_ORIGIN, VEXMORA_DOWNLOAD_ORIGIN and VEXMORA_IPLOOKUP_ORIGIN is not a loopback address:
#     a build that talks to the world names its publisher, or its maker says explicitly that any
#     publisher the system trusts will do.
#
# Run as a script (cmake -DVEXMORA_...=... -P PublisherPolicy.cmake), it makes the same check.

function(vexmora_check_publisher_policy)
  if(NOT "${VEXMORA_SETUP_SIGNER_NAME}" MATCHES "^[^\"\\\r\n\t]*$")
    message(FATAL_ERROR "VEXMORA_SETUP_SIGNER_NAME must hold no quote, backslash or control character")
  endif()
  if(VEXMORA_SETUP_SIGNERS OR VEXMORA_SETUP_ANY_TRUSTED_PUBLISHER)
    return()
  endif()
  foreach(origin VEXMORA_WEB_ORIGIN VEXMORA_DOWNLOAD_ORIGIN VEXMORA_IPLOOKUP_ORIGIN)
    if(NOT "${${origin}}" MATCHES "^https://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?(/.*)?$")
      message(FATAL_ERROR "${origin} is '${${origin}}', not this machine: pin the maker's publisher with "
        "VEXMORA_SETUP_SIGNERS (and VEXMORA_SETUP_SIGNER_NAME for an authority), or accept any publisher the "
        "system trusts with -DVEXMORA_SETUP_ANY_TRUSTED_PUBLISHER=ON")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  vexmora_check_publisher_policy()
endif()
