# cmake -DPAGE=FILE -P compress.cmake: FILE.gz beside FILE, as gzip writes it.
file(ARCHIVE_CREATE OUTPUT ${PAGE}.gz PATHS ${PAGE} FORMAT raw COMPRESSION GZip)
