# After the page's program is linked: the page's own files beside it, and the service worker
# listing every file with a build id made from their contents. Run with -DSOURCE_DIR and -DSITE.
set(page "${SOURCE_DIR}/apps/web/site")
file(COPY "${page}/index.html" "${page}/page.js" "${page}/manifest.webmanifest" DESTINATION "${SITE}")
file(COPY "${SOURCE_DIR}/packaging/icons/128.png" "${SOURCE_DIR}/packaging/icons/256.png"
     DESTINATION "${SITE}/icons")
set(files "./" index.html page.js manifest.webmanifest barrage.js barrage.wasm barrage.data
    icons/128.png icons/256.png)
set(id "")
set(list "")
foreach(f ${files})
  if(NOT f STREQUAL "./")
    file(SHA256 "${SITE}/${f}" sum)
    string(APPEND id "${sum}")
  endif()
  string(APPEND list "\"${f}\", ")
endforeach()
string(SHA256 id "${id}")
string(SUBSTRING "${id}" 0 16 BUILD_ID)
string(REGEX REPLACE ", $" "" FILES "${list}")
configure_file("${page}/sw.js.in" "${SITE}/sw.js" @ONLY)
file(TOUCH "${SITE}/sw.js")
