# ./test builds everything with AddressSanitizer and UndefinedBehaviorSanitizer;
# any finding stops the test that triggered it.
if(SANITIZE)
  set(_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san_flags})
  add_link_options(-fsanitize=address,undefined)
endif()
