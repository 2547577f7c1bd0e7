// Version resources (VS_VERSIONINFO) of our programs and libraries.
//
// Every deliverable carries a 16-bit style VS_VERSIONINFO block (8-bit keys
// and values: fixed info, StringFileInfo 040904E4, VarFileInfo Translation)
// in its ELF section ".kiv_version", added by kiv_version_resource() in CMake.
#pragma once

#include <cstdint>

namespace win {

struct VS_FIXEDFILEINFO {
    uint32_t dwSignature;  // 0xFEEF04BD
    uint32_t dwStrucVersion;
    uint32_t dwFileVersionMS;
    uint32_t dwFileVersionLS;
    uint32_t dwProductVersionMS;
    uint32_t dwProductVersionLS;
    uint32_t dwFileFlagsMask;
    uint32_t dwFileFlags;
    uint32_t dwFileOS;
    uint32_t dwFileType;
    uint32_t dwFileSubtype;
    uint32_t dwFileDateMS;
    uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// File names are paths (translated as path.h says) or bare names found by
// FindModule. Size 0: not found or no version information.
uint32_t GetFileVersionInfoSize(const char* fileName, uint32_t* handle);
bool GetFileVersionInfo(const char* fileName, uint32_t handle, uint32_t length, void* data);

// "\" gives the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the language and
// code-page words, "\StringFileInfo\040904E4\FileVersion" a NUL-terminated
// string (length counts the NUL). Keys are matched without regard to case.
bool VerQueryValue(const void* block, const char* subBlock, const void** buffer,
                   uint32_t* length);

}  // namespace win
