# The fixed language files are read from language/ beside the program.
foreach(name TraditionalChinese.inf English.inf)
  if(EXISTS ${SRC}/${name})
    file(COPY ${SRC}/${name} DESTINATION ${DST})
  endif()
endforeach()
