# Profile-guided optimisation (GCC). An edit runs some 90 KB of code once, spread
# over a hundred code pages; with a profile the compiler lays each function's
# run blocks together, moves the rest out of the way and inlines where the calls
# really go, which cuts an edit's instruction-cache misses by a sixth.
#   KLV_PROFILE_GENERATE=DIR: an instrumented build writing its counts into DIR
#     (scripts/profile-build makes one and trains it with klvbench).
#   KLV_PROFILE_USE=DIR: a build optimised with the counts in DIR, by default the
#     folder scripts/profile-build fills, in a Release build only (the tests'
#     build, RelWithDebInfo, stays unprofiled). Without counts there (a fresh
#     clone) it builds as without the switch.
# The counts are named by the objects' paths under the build folder, so one
# folder's training serves any other build folder of the same sources; code
# changed since only loses its own counts. The profiled code is laid out apart
# from the plain build's, so DIR holds the fresh road's function order written
# for it too (cmake/Quorvale.cmake).
set(KLV_PROFILE_GENERATE "" CACHE PATH "Instrument the build, its counts into this folder")
set(klv_release_profile "")
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(klv_release_profile ${CMAKE_SOURCE_DIR}/build-profile/counts)
endif()
set(KLV_PROFILE_USE "${klv_release_profile}" CACHE PATH "Optimise with the counts in this folder, when it holds any")
set(klv_profile_flags "")
if(KLV_SANITIZE OR KLV_TSAN OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Sanitised and other compilers' builds stay unprofiled.
elseif(KLV_PROFILE_GENERATE)
  # The engine has threads: their counts are added atomically.
  set(klv_profile_flags -fprofile-generate=${KLV_PROFILE_GENERATE} -fprofile-update=atomic)
elseif(KLV_PROFILE_USE)
  file(GLOB klv_counts ${KLV_PROFILE_USE}/*.gcda)
  if(klv_counts)
    # Code the training never ran stays optimised as usual, not for size; code
    # changed since the training goes without its counts.
    set(klv_profile_flags -fprofile-use=${KLV_PROFILE_USE} -fprofile-partial-training -Wno-missing-profile
        -Wno-coverage-mismatch)
    if(EXISTS ${KLV_PROFILE_USE}/openroad.order)
      set(KLV_OPEN_ROAD_ORDER ${KLV_PROFILE_USE}/openroad.order)
    endif()
    message(STATUS "Profile-guided optimisation with the counts in ${KLV_PROFILE_USE}")
  endif()
endif()
if(klv_profile_flags)
  add_compile_options(${klv_profile_flags} -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  add_link_options(${klv_profile_flags})
endif()
