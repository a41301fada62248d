# The extension as developers and the tests load it: the shipped tree, with pages on
# http://localhost and http://127.0.0.1 let in as well. Run with -DSOURCE=dir -DOUTPUT=dir.
set(development_pages "http://localhost/*" "http://127.0.0.1/*")

file(REMOVE_RECURSE ${OUTPUT})
file(COPY ${SOURCE}/ DESTINATION ${OUTPUT})
file(READ ${SOURCE}/manifest.json manifest)
foreach(entry content_scripts web_accessible_resources)
  string(JSON count LENGTH "${manifest}" ${entry})
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON matches LENGTH "${manifest}" ${entry} ${index} matches)
    foreach(page ${development_pages})
      string(JSON manifest SET "${manifest}" ${entry} ${index} matches ${matches} "\"${page}\"")
      math(EXPR matches "${matches} + 1")
    endforeach()
  endforeach()
endforeach()
file(WRITE ${OUTPUT}/manifest.json "${manifest}\n")
