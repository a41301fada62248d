# The extension's ids, which the host answers. Firefox's is chosen; Chromium's follows from
# the key that signs the packed extension. A release build gives that key with
# -DOVREL_EXTENSION_KEY=FILE (kept outside the repository); otherwise the build makes one for
# its tree. Sets OVREL_FIREFOX_EXTENSION_ID, OVREL_CHROMIUM_EXTENSION_ID,
# OVREL_EXTENSION_KEY_FILE and OVREL_EXTENSION_PUBLIC_KEY (the Chromium manifest's "key", so
# an unpacked tree has the packed one's id).
set(OVREL_FIREFOX_EXTENSION_ID ovrel-sign@extensions.ovrel)
set(OVREL_EXTENSION_KEY "" CACHE FILEPATH "PEM private key that signs the packed Chromium extension")
find_program(OPENSSL_PROGRAM openssl REQUIRED)

set(OVREL_EXTENSION_KEY_FILE ${OVREL_EXTENSION_KEY})
if(NOT OVREL_EXTENSION_KEY_FILE)
  set(OVREL_EXTENSION_KEY_FILE ${PROJECT_BINARY_DIR}/extension-key.pem)
  if(NOT EXISTS ${OVREL_EXTENSION_KEY_FILE})
    execute_process(COMMAND ${OPENSSL_PROGRAM} genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048
                            -out ${OVREL_EXTENSION_KEY_FILE}
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      message(FATAL_ERROR "Cannot make the extension's key")
    endif()
  endif()
endif()

set(public_key ${PROJECT_BINARY_DIR}/extension-key.der)
execute_process(COMMAND ${OPENSSL_PROGRAM} pkey -in ${OVREL_EXTENSION_KEY_FILE} -pubout -outform DER -out ${public_key}
                RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
  message(FATAL_ERROR "${OVREL_EXTENSION_KEY_FILE} is not a private key")
endif()
execute_process(COMMAND ${OPENSSL_PROGRAM} base64 -A -in ${public_key} OUTPUT_VARIABLE OVREL_EXTENSION_PUBLIC_KEY
                OUTPUT_STRIP_TRAILING_WHITESPACE)

# Chromium's id: the first 16 bytes of the public key's SHA-256, each hex digit as a letter a-p.
file(SHA256 ${public_key} digest)
string(SUBSTRING ${digest} 0 32 digest)
set(OVREL_CHROMIUM_EXTENSION_ID "")
foreach(position RANGE 31)
  string(SUBSTRING ${digest} ${position} 1 digit)
  string(FIND "0123456789abcdef" ${digit} value)
  string(SUBSTRING "abcdefghijklmnop" ${value} 1 letter)
  string(APPEND OVREL_CHROMIUM_EXTENSION_ID ${letter})
endforeach()
