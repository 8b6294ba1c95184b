# VELMORIN_SANITIZE selects a sanitizer build:
#   OFF                the plain build;
#   ON or address      AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer;
#   thread             ThreadSanitizer.
# scripts/test-sanitized.sh configures each into a build folder of its own and runs the suite.
set(VELMORIN_SANITIZE OFF CACHE STRING "Sanitizers: OFF, ON or address (ASan+UBSan), thread (TSan)")
set_property(CACHE VELMORIN_SANITIZE PROPERTY STRINGS OFF ON address thread)

# Sanitizer instrumentation misleads g++ 12's flow analysis into warnings about the standard
# library's own code (a string copy that "may overlap", a std::function inside <regex> that
# "may be used uninitialized"). The plain build keeps these warnings as errors; sanitizer
# builds report them without failing.
set(VELMORIN_SANITIZER_WARNINGS -Wno-error=maybe-uninitialized -Wno-error=restrict
    -Wno-error=stringop-overflow -Wno-error=array-bounds)

if(VELMORIN_SANITIZE STREQUAL "thread")
  set(VELMORIN_SANITIZERS thread)
elseif(VELMORIN_SANITIZE STREQUAL "address" OR VELMORIN_SANITIZE MATCHES "^(ON|On|on|1|TRUE|true|YES|yes)$")
  set(VELMORIN_SANITIZERS address,undefined)
  add_compile_options(-fno-sanitize-recover=undefined)
  add_compile_options(-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
elseif(VELMORIN_SANITIZE)
  message(FATAL_ERROR "VELMORIN_SANITIZE=${VELMORIN_SANITIZE}: expected OFF, ON, address or thread")
endif()
# The standard library's own checks (an empty optional read, an index past a vector's end)
# abort where the plain build reads garbage; sanitizer builds turn them on too.
if(VELMORIN_SANITIZERS)
  add_compile_options(-fsanitize=${VELMORIN_SANITIZERS} -fno-omit-frame-pointer
                      -D_GLIBCXX_ASSERTIONS ${VELMORIN_SANITIZER_WARNINGS})
  add_link_options(-fsanitize=${VELMORIN_SANITIZERS})
endif()

# Libraries holding functions compiled for several instruction sets (target_clones): the
# dynamic loader runs their resolvers while it relocates the program, before ThreadSanitizer's
# runtime is ready, and an instrumented function entry there crashes the program before
# main. Under ThreadSanitizer these libraries are built without the function entry and exit
# hooks; their memory accesses are still checked (only their frames are missing from
# reports). Called once every library is declared.
set(VELMORIN_LOAD_TIME_DISPATCH_TARGETS velmorin_physics)
function(velmorin_sanitizer_fixups)
  if(NOT VELMORIN_SANITIZE STREQUAL "thread")
    return()
  endif()
  foreach(target ${VELMORIN_LOAD_TIME_DISPATCH_TARGETS})
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE --param=tsan-instrument-func-entry-exit=0)
    endif()
  endforeach()
endfunction()
