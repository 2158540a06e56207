// A whole file read through the file layer, for the play modules' readers.
#pragma once

#include "kx_io.h"
#include "kx_mem.h"

#include <cstdint>
#include <string>

// A plain file or a member of the resource file; false when it cannot be opened.
inline bool Play_Read_File(const char* name, std::string& bytes)
{
    std::size_t size = 0;
    std::uint8_t* data = kx_io_load_file(name, &size);
    if (!data)
        return false;
    bytes.assign(reinterpret_cast<const char*>(data), size);
    kx_mem_free(data);
    return true;
}
