# Lays out the distribution folder from the built programs, as a user gets it:
# the install script, the zipped members, the installer with its library and
# help, and the files copied as they stand.
# Run with -DBIN=<programs> -DSRC=<source tree> -DDIST=<folder> -DZIP=<zip> -DHLP=<zelkhlp>.
foreach(v BIN SRC DIST ZIP HLP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "dist.cmake needs -D${v}=...")
  endif()
endforeach()

execute_process(COMMAND ${HLP} -o ${BIN}/INSTALL.HLP ${SRC}/resources/dist/install.hlp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot compile INSTALL.HLP")
endif()

file(MAKE_DIRECTORY ${DIST})
file(COPY ${BIN}/zelk ${BIN}/install ${BIN}/INSTALL.LIB ${BIN}/INSTALL.HLP
          ${BIN}/ZELKPS.INI ${BIN}/PSFMAP.TXT ${BIN}/ZCOLTYPE.TXT ${BIN}/ZELK.PAL ${BIN}/ZFORMSYS.TXT
          ${SRC}/resources/dist/ZELK.INS ${SRC}/resources/dist/README.TXT
     DESTINATION ${DIST})

# One member a zip file; a stale archive would be updated instead of replaced.
foreach(pair "ZELK.LIB|ZELK.LI_" "ZELKOS2.HLP|ZELKOS2.HL_")
  string(REPLACE "|" ";" parts ${pair})
  list(GET parts 0 member)
  list(GET parts 1 archive)
  file(REMOVE ${DIST}/${archive})
  execute_process(COMMAND ${ZIP} -q -j -X ${DIST}/${archive} ${BIN}/${member} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot zip ${member}")
  endif()
endforeach()
