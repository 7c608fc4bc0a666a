// The XML store through which the program reads and writes every XML file: "config.xml", the
// defaults and language files inside "res.pkg" and the driver definitions inside "drivers.pkg".
// A store is made by the function that needs it, used and dropped; only the packages are read
// once and kept (cResourcePackage).
#pragma once

#include <wx/stream.h>
#include <wx/string.h>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>

class wxXmlDocument;
class wxXmlNode;
class cResourcePackage;

// A key of the store. The program's keys are ASCII words: one given as a C string is taken over
// as it is, without the locale's text conversion (which costs more than finding the key).
class cXmlKey {
public:
    cXmlKey(const char* key);
    cXmlKey(const wxString& key) : text(key) {}
    operator const wxString&() const { return text; }

private:
    wxString text;
};

class cXmlStore {
public:
    static constexpr std::size_t kMaxDepth = 1024;

    cXmlStore() = default;
    ~cXmlStore();                         // closes whatever is still open
    cXmlStore(const cXmlStore&) = delete;
    cXmlStore& operator=(const cXmlStore&) = delete;

    // Loading and saving.
    bool LoadFile(const wxString& path);
    bool LoadStream(wxInputStream* stream);
    void Close();
    // Writes to a temporary file beside path and renames it over path.
    bool Save(const wxString& path);

    // Folders.
    static wxString GetResourcesDir();
    static wxString GetUserDataDir();
    static wxString GetConfigPath();

    // Getters: leave *value unchanged for a missing or empty key; "CLEAR" (or "-") clears it.
    wxString GetValue(const cXmlKey& key) const;
    void GetString(const cXmlKey& key, wxString* value) const;
    // Copies at most size-1 bytes and always terminates.
    void GetCString(const cXmlKey& key, char* buffer, std::size_t size) const;
    void GetBool(const cXmlKey& key, bool* value) const;
    void GetBool(const cXmlKey& key, uint8_t* value) const;
    void GetInt(const cXmlKey& key, int32_t* value) const;
    void GetUInt(const cXmlKey& key, uint32_t* value) const;
    void GetLong(const cXmlKey& key, int64_t* value) const;
    void GetULong(const cXmlKey& key, uint64_t* value) const;
    void GetDouble(const cXmlKey& key, double* value) const;
    void GetFloat(const cXmlKey& key, float* value) const;
    wxString GetDefaultAttribute(const cXmlKey& key) const;

    // Setters.
    void SetValue(const cXmlKey& key, const wxString& value);
    void SetString(const cXmlKey& key, const wxString& value) { SetValue(key, value); }
    void SetCString(const cXmlKey& key, const char* value);
    void SetBool(const cXmlKey& key, bool value);
    void SetInt(const cXmlKey& key, int32_t value);
    void SetUInt(const cXmlKey& key, uint32_t value);
    void SetLong(const cXmlKey& key, int64_t value);
    void SetULong(const cXmlKey& key, uint64_t value);
    void SetDouble(const cXmlKey& key, double value);
    void SetFloat(const cXmlKey& key, float value);

    // Navigation.
    void GoToRoot();
    void PushNode();                      // refused beyond kMaxDepth
    void PopNode();                       // refused at depth 0
    bool NextSibling();
    bool EnterChild(const cXmlKey& key);
    long GetTextById(long id, wxString* text) const;
    // The number and text of one node as GetTextById reads them; false for a node without "id".
    static bool ReadIdText(const wxXmlNode* node, int64_t* id, wxString* text);
    // Its parts: the number an "id" value stands for (0 for none), and a text with its escapes
    // (a backslash and "n" or "t") turned into line ends and tabs.
    static int64_t IdNumber(const wxString& text);
    static void ExpandTextEscapes(wxString* text);
    wxXmlNode* GetCursor() const { return cursor; }
    wxXmlDocument* GetDocument() const { return document; }

    // Zip packages. The filter names the members ZipNextMember lists: a pattern of file names in
    // one folder ("*.xml", "languages/*.xml"). A member is opened by its name in the package (or
    // by a location ending in "#zip:" and that name).
    void ZipOpen(const wxString& archivePath, const wxString& filter);
    void ZipClose();
    wxInputStream* ZipOpenMember(const wxString& name);
    // The bytes of the member opened last (empty when none is open).
    const std::string& ZipMemberBytes() const { return memberBytes; }
    void ZipCloseMember();
    wxString ZipNextMember();

    // Settings read: returns true when the defaults from "res.pkg" were used.
    // A "config.xml" that exists but does not load is kept as "config.xml.bad" and replaced by
    // the defaults (by both the read and the update), so later updates are not dropped.
    bool OpenConfig();
    void CloseConfig(bool defaultsUsed, bool writeBack);
    // Settings update: returns true when "config.xml" was loaded.
    bool OpenConfigForUpdate();
    void SaveConfig();
    // True once after a damaged "config.xml" was replaced; *badPath gets where it was kept.
    static bool TakeRepairNotice(wxString* badPath);

    // Locale-independent number conversions shared by the readers of files and streams.
    static double ParseDouble(const wxString& text);
    static wxString FormatDouble(double value, int decimals = 6);

private:
    void Written(const std::string& file, std::string bytes);
    void Changed();
    wxXmlNode* FindKey(const wxString& key) const;
    void SetLoaded();
    static bool ReplaceDamagedConfig(const wxString& path);

    wxXmlDocument* document = nullptr;
    wxXmlNode* cursor = nullptr;
    wxXmlNode* nodeStack[kMaxDepth] = {};
    std::size_t depth = 0;
    wxString archivePath;
    std::shared_ptr<const cResourcePackage> package;
    std::string memberBytes;
    std::unique_ptr<wxInputStream> member;
    wxString memberFilter;
    std::size_t nextMember = 0;
    bool defaultsLoaded = false;
    wxString loadedPath;      // the file the document was read from (empty: a stream)
    bool modified = false;    // a setter changed the document since it was read
    // The file whose text the document is, as read or written last (kept for the next store
    // when this one closes), while parsedCurrent holds.
    std::string parsedPath;
    std::string parsedBytes;
    bool parsedCurrent = false;
};
