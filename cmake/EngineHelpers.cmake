# engine_sources(<out-var> <dir>...): every .cpp below the given folders
# (not recursing into sub-folders that have their own listing).
function(engine_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
