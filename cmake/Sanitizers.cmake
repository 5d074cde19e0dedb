# One cache variable switches a whole build to a sanitizer:
#   -DVANTO_SANITIZE=address   AddressSanitizer + UndefinedBehaviorSanitizer
#   -DVANTO_SANITIZE=thread    ThreadSanitizer
if(VANTO_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VANTO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VANTO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VANTO_SANITIZE must be empty, 'address' or 'thread', not '${VANTO_SANITIZE}'")
endif()
