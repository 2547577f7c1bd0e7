// The plug-in frame: the base class of every plug-in instance.
//
// The host names each use of a plug-in by a 32-bit handle. PLUGTYPE creates
// one instance for the handle and attaches it at the host; every later entry
// point asks the host for the instance and calls one of the virtual
// operations below (see exports.cpp). The slots are in the host's order.
#pragma once

#include <cstdint>
#include <list>

// The host's broadcast entry. The frame reads three of its fields and keeps
// the other bytes as they came.
struct tagAlBroadEnter {
    static constexpr int kSize = 113;
    uint8_t bytes[kSize];

    uint32_t Key() const;     // bytes 0-3
    uint32_t UserId() const;  // bytes 4-7
    uint8_t LineNumber() const { return bytes[8]; }
};

// Buffers the host passes to DllVerify for the company name, internal name,
// file version and description.
inline constexpr int kVersionTextSize = 256;

class Plugin {
  public:
    explicit Plugin(uint32_t hostHandle);
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    virtual ~Plugin();                                          // slot 0, PLUGDESTROY
    virtual void Created();                                     // 1, PLUGTYPE
    virtual const char* TypeText();                             // 2, PLUGTYPE
    virtual const char* DllName();                              // 3
    virtual const char* AuxText();                              // 4
    virtual void SecondText(char* buffer);                      // 5, PLUGTYPE
    virtual int16_t Type() = 0;                                 // 6, PLUGTYPE
    virtual int16_t Process();                                  // 7, PLUGPROCESS
    virtual int16_t Dialog(uint16_t w);                         // 8, PLUGDIALOG
    virtual int16_t Data(uint32_t d, uint16_t w);               // 9, PLUGDATA
    virtual int16_t Mouse(uint16_t a, uint16_t b, uint16_t c);  // 10, PLUGMOUSE
    virtual int16_t Button(uint16_t w);                         // 11, PLUGBUTTON
    virtual int32_t DllSize();                                  // 12, PLUGDLLSIZE
    virtual int16_t NextDll(uint32_t d1, uint16_t w1, uint32_t d2, uint16_t w2);  // 13
    // 14, PLUGDLLVERIFY. The four text buffers hold kVersionTextSize bytes;
    // `company` carries the reference company name in.
    virtual int16_t DllVerify(uint16_t count, uint32_t flag, const void* reference, char* company,
                              char* internalName, char* fileVersion, char* description);
    virtual int16_t Command(uint32_t d, uint16_t w);                // 15, PLUGCOMMAND
    virtual int16_t Broadcast(const uint8_t* message, uint16_t w);  // 16, PLUGBROADCAST
    virtual int16_t Receive(uint32_t d1, uint16_t w, uint32_t d2);  // 17, PLUGRECEIVE
    virtual void Activate(uint16_t w);                              // 18, PLUGACTIVATE
    virtual void Paint(uint16_t w1, uint16_t w2, uint32_t d);       // 19, PLUGPAINT
    virtual void Resize(uint16_t w1, uint16_t w2);                  // 20, PLUGRESIZE

    uint32_t HostHandle() const { return hostHandle; }
    const std::list<tagAlBroadEnter>& BroadcastEntries() const { return broadcastEntries; }

  protected:
    // No code of the suite's plug-ins sets it; a nonzero value makes the
    // destructor tell the host with InstanceClosing.
    bool notifyHostOnClose = false;
    std::list<tagAlBroadEnter> broadcastEntries;
    uint32_t hostHandle;
};

// Results of the version check of a companion file (DllVerify).
enum VersionCheck : int16_t {
    kVersionEqual = 0,          // or the file has no translation table
    kVersionNoInformation = 1,  // or the host passed no reference record
    kVersionNewerLow = 2,
    kVersionNewerHigh = 3,
    kVersionOlderMajor = 4,
    kVersionBadRequest = 5,
    kVersionOtherCompany = 7,
};
