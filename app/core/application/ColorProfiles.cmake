# The colour-management folder of the resources: the free RGB profiles of the
# system's profile package and one linear-light profile made here, so that the
# default working profile (index 8 of the sorted RGB profiles: sRGB) exists.
pkg_check_modules(VL_LCMS2 REQUIRED IMPORTED_TARGET lcms2)

set(VL_ICC_SOURCE_DIR /usr/share/color/icc)
set(VL_ICC_PROFILES
  CineonLog_M.icc CineonLog_M_Knee_10.icc CineonLog_M_Knee_20.icc CineonLog_M_Knee_30.icc
  CineonLog_M_Knee_60.icc LStar-RGB.icc compatibleWithAdobeRGB1998.icc sRGB.icc)
set(VL_COLOR_DIR ${VL_RESOURCES_DIR}/colormanagement)

add_executable(vl_make_linear_profile ${CMAKE_CURRENT_SOURCE_DIR}/tools/VLMakeLinearProfile.cpp)
target_link_libraries(vl_make_linear_profile PRIVATE PkgConfig::VL_LCMS2)
target_compile_options(vl_make_linear_profile PRIVATE ${VL_WARNINGS})

set(outputs ${VL_COLOR_DIR}/linearsRGB.icc)
add_custom_command(OUTPUT ${VL_COLOR_DIR}/linearsRGB.icc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VL_COLOR_DIR}
  COMMAND vl_make_linear_profile ${VL_COLOR_DIR}/linearsRGB.icc
  DEPENDS vl_make_linear_profile
  COMMENT "Making the linear RGB profile")
foreach(profile IN LISTS VL_ICC_PROFILES)
  add_custom_command(OUTPUT ${VL_COLOR_DIR}/${profile}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VL_COLOR_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VL_ICC_SOURCE_DIR}/${profile} ${VL_COLOR_DIR}/${profile}
    DEPENDS ${VL_ICC_SOURCE_DIR}/${profile})
  list(APPEND outputs ${VL_COLOR_DIR}/${profile})
endforeach()
add_custom_target(core_colorprofiles ALL DEPENDS ${outputs})
