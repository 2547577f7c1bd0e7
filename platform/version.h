// Version resources (VS_VERSIONINFO) of our programs and libraries.
//
// Every deliverable carries a 16-bit style VS_VERSIONINFO block (8-bit keys
// and values: fixed info, StringFileInfo 040904E4, VarFileInfo Translation)
// in its ELF section ".kiv_version", added by kiv_version_resource() in CMake.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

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
// FindModule. Size 0: not found or no version information (also for a file
// that is no ELF file or is damaged). GetFileVersionInfo copies at most
// `length` bytes; a cut copy has its root length set to what was copied.
uint32_t GetFileVersionInfoSize(const char* fileName, uint32_t* handle);
bool GetFileVersionInfo(const char* fileName, uint32_t handle, uint32_t length, void* data);

// "\" gives the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the language and
// code-page words, "\StringFileInfo\040904E4\FileVersion" a NUL-terminated
// string (length counts the NUL). Keys are matched without regard to case.
// The block's root length bounds every read; damaged nodes give false.
bool VerQueryValue(const void* block, const char* subBlock, const void** buffer, uint32_t* length);

inline constexpr uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr uint32_t VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr uint32_t VS_FFI_FILEFLAGSMASK = 0x0000003F;
inline constexpr uint32_t VFT_UNKNOWN = 0;
inline constexpr uint32_t VFT_APP = 1;
inline constexpr uint32_t VFT_DLL = 2;

// The contents of one version resource, as kiv_version_resource() fills them.
struct VersionResource {
    std::string description;       // FileDescription
    std::string version;           // "1.10": FileVersion and ProductVersion
    std::string internalName;      // InternalName
    std::string originalFilename;  // OriginalFilename
    std::string companyName = "Kiv Software";
    std::string legalCopyright = "Copyright (C) 2026 Kiv Software";
    std::string productName = "Kiv Pro";
    uint32_t fileType = VFT_APP;
};

// The two 32-bit halves of a version number in the fixed info.
struct VersionNumber {
    uint32_t high = 0;
    uint32_t low = 0;
};

// "1.10" gives high part 0x0001000A (major 1, minor 10) and low part 0;
// "a.b.c.d" fills the low part with c and d. Anything else fails.
base::Result<VersionNumber> ParseVersionNumber(std::string_view text);

// The VS_VERSIONINFO block of a resource: every node is a 16-bit total length,
// a 16-bit value length, a NUL-terminated key, padding to 4 bytes, the value
// and, each on a 4-byte boundary, the children. Fails when the version number
// is unreadable or the block would not fit the 16-bit lengths.
base::Result<std::vector<uint8_t>> BuildVersionInfo(const VersionResource& resource);

}  // namespace win
