# One browser's extension tree from the one source: the files as they are, and a manifest for
# that browser alone, so that neither warns about the other's keys. Chromium gets the
# service worker and the "key" that gives the packed extension's id; Firefox the background
# scripts and its gecko id. The development tree also serves http://localhost and
# http://127.0.0.1 pages.
# Run with -DSOURCE=dir -DOUTPUT=dir -DBROWSER=chromium|firefox -DPUBLIC_KEY=base64 -DFIREFOX_ID=id
# -DVERSION=x.y.z.w -DDEVELOPMENT=ON|OFF.
set(development_pages "http://localhost/*" "http://127.0.0.1/*")

file(REMOVE_RECURSE ${OUTPUT})
file(GLOB scripts ${SOURCE}/*.js)
file(COPY ${scripts} DESTINATION ${OUTPUT})
file(READ ${SOURCE}/manifest.json manifest)
string(JSON manifest SET "${manifest}" version "\"${VERSION}\"")
if(BROWSER STREQUAL "chromium")
  string(JSON manifest REMOVE "${manifest}" background scripts)
  string(JSON manifest REMOVE "${manifest}" browser_specific_settings)
  string(JSON manifest SET "${manifest}" key "\"${PUBLIC_KEY}\"")
else()
  string(JSON manifest REMOVE "${manifest}" background service_worker)
  string(JSON manifest SET "${manifest}" browser_specific_settings gecko id "\"${FIREFOX_ID}\"")
endif()
if(DEVELOPMENT)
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
endif()
file(WRITE ${OUTPUT}/manifest.json "${manifest}\n")
