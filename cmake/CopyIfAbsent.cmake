# cmake -DFROM=<file> -DTO=<file> -P CopyIfAbsent.cmake: copies only when TO does not exist yet,
# so the settings a user's runs wrote are never replaced.
if(NOT EXISTS "${TO}")
    file(COPY_FILE "${FROM}" "${TO}")
endif()
