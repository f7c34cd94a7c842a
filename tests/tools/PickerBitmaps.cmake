# The pictures of the drive and folder pickers in src/resources are what bitmapgen draws.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${BITMAPGEN} ${WORK} COMMAND_ERROR_IS_FATAL ANY)
foreach(name fixeddrive removabledrive openfolder closedfolder)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${name}.bmp
                            ${RESOURCES}/${name}.bmp
                    RESULT_VARIABLE differ)
    if(differ)
        message(FATAL_ERROR "src/resources/${name}.bmp is not what bitmapgen draws")
    endif()
endforeach()
