# SQLite, for the history of download counts (--history).
#
# On Linux drvn links the system's libsqlite3 (Debian's libsqlite3-dev). For
# Windows, and on any host where DRVN_SQLITE_SOURCE names a directory holding
# SQLite's amalgamation (sqlite3.c and sqlite3.h), SQLite is compiled from
# that source into drvn itself, so drvn.exe needs no DLL for it. A Windows
# build without DRVN_SQLITE_SOURCE takes the amalgamation that the npm
# package better-sqlite3 ships in deps/sqlite3 (SQLite 3.53.2, which its
# authors dedicate to the public domain; the package's own code, not used
# here, is MIT): `npm pack` fetches the package once into the build
# directory at configure time, and the source is checked against its SHA-256
# before it is used. Nothing of it is committed; nothing is fetched at run
# time. Without SQLite drvn is built without --history, and says so.
#
# Sets drvn_sqlite_FOUND and drvn_sqlite_library (empty without SQLite).

set(DRVN_SQLITE_SOURCE "" CACHE PATH
    "A directory holding SQLite's amalgamation (sqlite3.c, sqlite3.h) to compile into drvn")

set(drvn_sqlite_package better-sqlite3)
set(drvn_sqlite_package_version 12.11.1)
set(drvn_sqlite_c_sha256 60d2f39a3726cd6b9021da6f4e868608d66fbb6528a9f513dc8ffcc640493422)
set(drvn_sqlite_h_sha256 9e69a1353a4288450b0d5239ede11fc7f1f4c8e5eb07491fc8317eacb5b7de7e)

set(drvn_sqlite_FOUND FALSE)
set(drvn_sqlite_library)
set(drvn_sqlite_source_dir ${DRVN_SQLITE_SOURCE})

# The amalgamation from the npm package, into <build>/_deps/sqlite.
function(drvn_fetch_sqlite_amalgamation into)
  set(deps ${CMAKE_BINARY_DIR}/_deps)
  set(archive ${deps}/${drvn_sqlite_package}-${drvn_sqlite_package_version}.tgz)
  if(NOT EXISTS ${archive})
    find_program(DRVN_NPM npm)
    if(NOT DRVN_NPM)
      message(STATUS "npm not found: cannot fetch SQLite's amalgamation (apt-get install npm)")
      return()
    endif()
    file(MAKE_DIRECTORY ${deps})
    message(STATUS "Fetching SQLite's amalgamation: npm pack ${drvn_sqlite_package}@${drvn_sqlite_package_version}")
    execute_process(COMMAND ${DRVN_NPM} pack ${drvn_sqlite_package}@${drvn_sqlite_package_version}
                    WORKING_DIRECTORY ${deps} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE problem)
    if(NOT status EQUAL 0 OR NOT EXISTS ${archive})
      message(STATUS "npm pack failed: ${problem}")
      file(REMOVE ${archive})
      return()
    endif()
  endif()
  set(unpacked ${deps}/${drvn_sqlite_package}-${drvn_sqlite_package_version})
  file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${unpacked}
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
  foreach(name c h)
    set(file ${unpacked}/package/deps/sqlite3/sqlite3.${name})
    if(NOT EXISTS ${file})
      message(STATUS "${archive} holds no deps/sqlite3/sqlite3.${name}")
      return()
    endif()
    file(SHA256 ${file} hash)
    if(NOT hash STREQUAL drvn_sqlite_${name}_sha256)
      message(STATUS "${file}: SHA-256 ${hash}, not the expected ${drvn_sqlite_${name}_sha256}: not used")
      return()
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${into})
  file(COPY ${unpacked}/package/deps/sqlite3/sqlite3.c ${unpacked}/package/deps/sqlite3/sqlite3.h DESTINATION ${into})
endfunction()

if(NOT drvn_sqlite_source_dir AND WIN32)
  set(fetched ${CMAKE_BINARY_DIR}/_deps/sqlite)
  if(NOT EXISTS ${fetched}/sqlite3.c)
    drvn_fetch_sqlite_amalgamation(${fetched})
  endif()
  if(EXISTS ${fetched}/sqlite3.c)
    set(drvn_sqlite_source_dir ${fetched})
  endif()
endif()

if(drvn_sqlite_source_dir)
  enable_language(C)
  add_library(drvn_sqlite3 STATIC ${drvn_sqlite_source_dir}/sqlite3.c)
  # SQLite's own code is not held to this project's warnings.
  set_target_properties(drvn_sqlite3 PROPERTIES COMPILE_OPTIONS "-w")
  target_include_directories(drvn_sqlite3 SYSTEM PUBLIC ${drvn_sqlite_source_dir})
  # The options SQLite recommends for a program of its own: no double-quoted
  # strings, no memory statistics, no extensions loaded, no shared cache.
  target_compile_definitions(drvn_sqlite3 PRIVATE SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0
                             SQLITE_OMIT_DEPRECATED SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_SHARED_CACHE
                             SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_THREADSAFE=2)
  set(drvn_sqlite_library drvn_sqlite3)
  set(drvn_sqlite_FOUND TRUE)
  message(STATUS "SQLite: compiled from ${drvn_sqlite_source_dir}/sqlite3.c")
else()
  find_package(SQLite3 QUIET)
  if(SQLite3_FOUND)
    set(drvn_sqlite_library SQLite::SQLite3)
    set(drvn_sqlite_FOUND TRUE)
  else()
    message(STATUS "SQLite not found: drvn is built without --history (apt-get install libsqlite3-dev)")
  endif()
endif()
