/*
 * Keeps settings and texts as an XML tree and reads and writes their values by element name. A
 * load replaces the tree and sets a cursor to the root's first child; getters search from the
 * cursor through its following siblings, while a key not found is added at the front of the root.
 * On closing, a tree that still equals its file's text goes into a one-entry cache shared by the
 * process, from which the next load of the same bytes takes it. OpenConfig falls back to the
 * packaged defaults when there is no settings file, and its result tells CloseConfig whether to
 * write them out.
 */
#include "settings/cXmlStore.h"
#include "platform/CLocale.h"
#include "platform/Paths.h"
#include "settings/cResourcePackage.h"
#include "settings/XmlText.h"
#include "fileio/FileBytes.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <mutex>
#include <string>

namespace {

// The text's UTF-8 bytes for the C library's number readers: a short ASCII text (every number)
// is copied as it is, anything else converted.
class NumberText {
public:
    explicit NumberText(const wxString& text)
    {
        const wxStringCharType* w = text.wx_str();
        const std::size_t n = text.length();
        // At most 63 characters, which leaves room for the closing zero.
        bool ascii = n < sizeof small;
        for (std::size_t i = 0; ascii && i < n; ++i)
            ascii = uint32_t(w[i]) < 128;
        if (ascii) {
            for (std::size_t i = 0; i < n; ++i)
                small[i] = char(w[i]);
            small[n] = 0;
            bytes = small;
        } else {
            converted = text.utf8_str();
            bytes = converted.data();
        }
    }
    const char* data() const { return bytes; }

private:
    char small[64];
    wxScopedCharBuffer converted;
    // Points into small or converted, so it is valid only as long as this object lives and stays
    // in its place.
    const char* bytes;
};

// Base-10 integer by the C library's rules: leading blanks, optional sign, digits, stop at the
// first other character. Out of the 64-bit range, or no digits, gives 0.
bool ParseSigned(const wxString& text, int64_t* out)
{
    NumberText s(text);
    char* end = nullptr;
    // The C library sets errno on failure but does not clear it on success, so an old ERANGE would
    // spoil a good number.
    errno = 0;
    long long v = strtoll(s.data(), &end, 10);
    if (end == s.data() || errno == ERANGE) { *out = 0; return false; }
    *out = v;
    return true;
}

// As ParseSigned, but strtoull takes a minus sign and wraps: "-1" gives 18446744073709551615. That
// is how values that SetUInt and SetULong write as signed come back whole.
bool ParseUnsigned(const wxString& text, uint64_t* out)
{
    NumberText s(text);
    char* end = nullptr;
    errno = 0;
    unsigned long long v = strtoull(s.data(), &end, 10);
    if (end == s.data() || errno == ERANGE) { *out = 0; return false; }
    *out = v;
    return true;
}

// Where ReplaceDamagedConfig put the damaged file, kept across stores until TakeRepairNotice
// fetches it; empty means no notice.
wxString& PendingRepairNotice()
{
    static wxString path;
    return path;
}

}  // namespace

cXmlStore::~cXmlStore()
{
    ZipClose();
    Close();
}

void cXmlStore::SetLoaded()
{
    // LoadFile sets the path after this call, so a document from a stream has none and SaveConfig
    // writes it even when unmodified.
    loadedPath.clear();
    modified = false;
    wxXmlNode* root = document->GetRoot();
    cursor = root ? root->GetChildren() : nullptr;
    depth = 0;
}

namespace {

// The settings file is read by every component that needs a key, often several times a second:
// the document of the last store closed on a file it had read or written is kept with the file's
// bytes, and the next store that finds the same bytes in the file takes it over instead of
// parsing them again.
struct ParsedFile {
    std::string path;
    std::string bytes;
    std::unique_ptr<wxXmlDocument> document;
};

std::mutex& ParsedFileMutex()
{
    static std::mutex m;
    return m;
}

ParsedFile& LastParsedFile()
{
    static ParsedFile f;
    return f;
}

// Moves the tree out of the cache, so two stores never work on the same one. The whole text is
// compared, not a time stamp; on a mismatch the entry stays for another store.
std::unique_ptr<wxXmlDocument> TakeParsed(const std::string& path, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(ParsedFileMutex());
    ParsedFile& f = LastParsedFile();
    if (!f.document || f.path != path || f.bytes != bytes)
        return nullptr;
    f.path.clear();
    f.bytes.clear();
    return std::move(f.document);
}

// Takes ownership of the tree; the one kept before is deleted.
void KeepParsed(std::string path, std::string bytes, std::unique_ptr<wxXmlDocument> doc)
{
    std::lock_guard<std::mutex> lock(ParsedFileMutex());
    ParsedFile& f = LastParsedFile();
    f.path = std::move(path);
    f.bytes = std::move(bytes);
    f.document = std::move(doc);
}

}  // namespace

bool cXmlStore::LoadFile(const wxString& path)
{
    // Comes first because it may put this store's own tree into the cache, from which TakeParsed
    // below can fetch it again.
    Close();
    std::string bytes;
    const std::string file(path.fn_str());
    wxLogNull quiet;
    if (path.length() < 3 || !orvane::ReadRegularFile(file.c_str(), &bytes, uint64_t(1) << 30)) {
        document = new wxXmlDocument();
        return false;
    }
    document = TakeParsed(file, bytes).release();
    if (!document) {
        document = new wxXmlDocument();
        if (!orvane::LoadXmlText(bytes.data(), bytes.size(), document))
            return false;
    }
    // Clears loadedPath, so the path can only be set after it.
    SetLoaded();
    loadedPath = path;
    parsedPath = file;
    parsedBytes = std::move(bytes);
    parsedCurrent = true;
    return true;
}

bool cXmlStore::LoadStream(wxInputStream* stream)
{
    // Leaves the open package member alone, so a stream from ZipOpenMember is still valid below.
    Close();
    document = new wxXmlDocument();
    if (!stream)
        return false;
    // A package member is in memory already; any other stream is read whole first.
    std::string read;
    const std::string* bytes = &memberBytes;
    // The shortcut holds only for the stream ZipOpenMember gave out and only while it is unread;
    // one read in part goes on from its position like any other stream.
    if (stream != member.get() || member->TellI() != 0) {
        char buffer[16384];
        while (stream->CanRead()) {
            stream->Read(buffer, sizeof buffer);
            if (stream->LastRead() == 0)
                break;
            read.append(buffer, stream->LastRead());
        }
        bytes = &read;
    }
    if (!orvane::LoadXmlText(bytes->data(), bytes->size(), document))
        return false;
    SetLoaded();
    return true;
}

// Gives the tree away or deletes it, so node pointers taken from it must not be used afterwards.
// The package and its open member are not touched.
void cXmlStore::Close()
{
    // A document that is the file's text as read or written is kept for the next store.
    if (document && parsedCurrent && !parsedPath.empty())
        KeepParsed(std::move(parsedPath), std::move(parsedBytes), std::unique_ptr<wxXmlDocument>(document));
    else
        delete document;
    document = nullptr;
    parsedPath.clear();
    parsedBytes.clear();
    parsedCurrent = false;
    loadedPath.clear();
    modified = false;
    depth = 0;
}

bool cXmlStore::Save(const wxString& path)
{
    if (!document || !document->GetRoot())
        return false;
    wxLogNull quiet;
    // The document's text as the toolkit writes it; the program's writer gives the same bytes
    // for everything the program writes.
    std::string written;
    if (!orvane::WriteXmlText(*document, 2, &written)) {
        wxMemoryOutputStream text;
        if (!document->Save(text, 2))
            return false;
        written.resize(std::size_t(text.GetLength()));
        text.CopyTo(&written[0], written.size());
    }
    const char* bytes = written.data();
    const std::size_t length = written.size();
    // The same settings again leave the file as it is.
    const std::string file(path.fn_str());
    std::string old;
    if (orvane::ReadRegularFile(file.c_str(), &old, uint64_t(1) << 30) && old.size() == length &&
        old.compare(0, length, bytes, length) == 0) {
        Written(file, std::move(written));
        return true;
    }
    // A crash or a full disk mid-save must never leave a broken file in place of a good one.
    wxString tmp = path + ".tmp";
    bool ok;
    {
        // The inner block ends the file object's life, and so closes the file, before it is
        // renamed or removed.
        wxFile out;
        // Readable and writable for the owner only, as the settings belong to one user.
        ok = out.Create(tmp, true, wxS_IRUSR | wxS_IWUSR);
        ok = ok && out.Write(bytes, length) == length;
        // On disk before the rename, or a power cut could still leave an empty file behind.
        ok = ok && out.Flush() && out.Close();
    }
    // The temporary file lies in the same folder, so the rename swaps it in as one step; when
    // anything fails the old file is still there.
    if (ok)
        ok = wxRenameFile(tmp, path, true);
    if (!ok) {
        wxRemoveFile(tmp);
        return false;
    }
    Written(file, std::move(written));
    return true;
}

// Called only when the file at that path holds exactly these bytes: after the rename, or when the
// old content was found equal. Close then puts the tree into the cache.
void cXmlStore::Written(const std::string& file, std::string bytes)
{
    // The file as written is the document: the next store that reads it need not parse it.
    parsedPath = file;
    parsedBytes = std::move(bytes);
    parsedCurrent = true;
}

// Must follow each change to the tree. With parsedCurrent left set, Close would hand the changed
// tree to the next store as if it were the unchanged file's content.
void cXmlStore::Changed()
{
    modified = true;
    parsedCurrent = false;
}

wxString cXmlStore::GetResourcesDir() { return orvane::ResourcesDir(); }
wxString cXmlStore::GetUserDataDir() { return orvane::UserDataDir(); }
wxString cXmlStore::GetConfigPath() { return GetUserDataDir() + "/config.xml"; }

cXmlKey::cXmlKey(const char* key)
{
    // Stops at the first byte from 128 up or at the closing zero; in the second case the distance
    // walked is the key's length. A null key becomes an empty text.
    const char* p = key ? key : "";
    while (*p && static_cast<unsigned char>(*p) < 128)
        ++p;
    text = *p ? wxString(key) : orvane::AsciiString(key ? key : "", std::size_t(p - (key ? key : "")));
}

// Looks only at the cursor's node and the siblings after it, not at their children. With
// duplicates the first one counts, and the cursor does not move.
wxXmlNode* cXmlStore::FindKey(const wxString& key) const
{
    if (!document)
        return nullptr;
    for (wxXmlNode* n = cursor; n; n = n->GetNext())
        if (n->GetName() == key)
            return n;
    return nullptr;
}

// The text of the first child, or the "default" attribute of an element without children. A "-"
// comes back as "CLEAR", which the typed getters turn into an empty text, 0 or false; an empty
// result, also that of a missing key, makes them leave the caller's value as it was.
wxString cXmlStore::GetValue(const cXmlKey& key) const
{
    wxXmlNode* n = FindKey(key);
    if (!n)
        return wxString();
    wxString v;
    if (n->GetChildren())
        v = n->GetChildren()->GetContent();
    else
        v = n->GetAttribute(wxS("default"), wxString());
    if (v == wxS("-"))
        return wxS("CLEAR");
    return v;
}

wxString cXmlStore::GetDefaultAttribute(const cXmlKey& key) const
{
    wxXmlNode* n = FindKey(key);
    if (!n || !n->GetChildren())
        return wxString();
    // The content is only the fallback here: the attribute wins where there is one, the reverse of
    // GetValue.
    wxString v = n->GetChildren()->GetContent();
    v = n->GetAttribute(wxS("default"), v);
    return v == wxS("-") ? wxString() : v;
}

void cXmlStore::GetString(const cXmlKey& key, wxString* value) const
{
    wxString v = GetValue(key);
    if (v.empty()) return;
    *value = (v == wxS("CLEAR")) ? wxString() : v;
}

// size counts the closing zero: with size 4, "abcdef" gives "abc". Each character beyond ASCII
// becomes one "_".
void cXmlStore::GetCString(const cXmlKey& key, char* buffer, std::size_t size) const
{
    if (!buffer || size == 0) return;
    wxString v = GetValue(key);
    if (v.empty()) return;
    if (v == wxS("CLEAR")) { buffer[0] = 0; return; }
    std::size_t i = 0;
    for (wxString::const_iterator it = v.begin(); it != v.end() && i + 1 < size; ++it, ++i) {
        wxUniChar c = *it;
        buffer[i] = c.GetValue() < 128 ? char(c.GetValue()) : '_';
    }
    buffer[i] = 0;
}

void cXmlStore::GetBool(const cXmlKey& key, bool* value) const
{
    wxString v = GetValue(key);
    if (v.empty()) return;
    if (v == wxS("CLEAR")) { *value = false; return; }
    // ParseSigned sets n to 0 even when it fails, so a text without leading digits, such as
    // "true", reads as false.
    int64_t n; ParseSigned(v, &n);
    *value = n != 0;
}

void cXmlStore::GetBool(const cXmlKey& key, uint8_t* value) const
{
    bool b = *value != 0;
    wxString v = GetValue(key);
    // Without a value the caller's byte stays exactly as it was, say 5; otherwise it becomes 0 or
    // 1.
    if (v.empty()) return;
    GetBool(key, &b);
    *value = b ? 1 : 0;
}

void cXmlStore::GetInt(const cXmlKey& key, int32_t* value) const
{
    // Starting from the caller's value writes the same number back when the key is missing. A
    // stored number too wide keeps its low 32 bits: 4294967295 becomes -1.
    int64_t n = *value;
    GetLong(key, &n);
    *value = int32_t(uint32_t(uint64_t(n)));
}

void cXmlStore::GetUInt(const cXmlKey& key, uint32_t* value) const
{
    // Undoes the signed form SetUInt writes: 3000000000 is stored as "-1294967296", is read as
    // that number modulo 2 to the 64th, and its low 32 bits are 3000000000 again.
    uint64_t n = *value;
    GetULong(key, &n);
    *value = uint32_t(n);
}

void cXmlStore::GetLong(const cXmlKey& key, int64_t* value) const
{
    wxString v = GetValue(key);
    if (v.empty()) return;
    if (v == wxS("CLEAR")) { *value = 0; return; }
    int64_t n; ParseSigned(v, &n);
    *value = n;
}

void cXmlStore::GetULong(const cXmlKey& key, uint64_t* value) const
{
    wxString v = GetValue(key);
    if (v.empty()) return;
    if (v == wxS("CLEAR")) { *value = 0; return; }
    uint64_t n; ParseUnsigned(v, &n);
    *value = n;
}

double cXmlStore::ParseDouble(const wxString& text)
{
    // "." is the separator in files. A text with both "," and "." uses "," for thousands
    // ("1,234.5"); a lone "," is a decimal separator typed by a user ("1,5" is 1.5, never 15).
    wxString t = text;
    if (t.Find('.') != wxNOT_FOUND)
        t.Replace(",", "");
    else
        t.Replace(",", ".");
    wxScopedCharBuffer s = t.utf8_str();
    char* end = nullptr;
    errno = 0;
    // The locale is passed in, so the process's own cannot change the decimal separator. Reading
    // stops at the first character that does not fit: "12 mm" gives 12.
    double d = strtod_l(s.data(), &end, orvane::CLocale());
    // "inf" and "nan" are no numbers a settings file or a user means.
    if (end == s.data() || errno == ERANGE || !std::isfinite(d))
        return 0.0;
    return d;
}

wxString cXmlStore::FormatDouble(double value, int decimals)
{
    // The largest double has 309 digits before the point, so with the six decimals of SetDouble
    // each finite value fits.
    char buf[512];
    // Switches the locale of this thread only; it must be put back before returning, or later
    // number formatting in the thread would change.
    locale_t old = uselocale(orvane::CLocale());
    snprintf(buf, sizeof(buf), "%.*f", decimals, value);
    uselocale(old);
    return wxString::FromAscii(buf);
}

void cXmlStore::GetDouble(const cXmlKey& key, double* value) const
{
    wxString v = GetValue(key);
    if (v.empty()) return;
    *value = (v == wxS("CLEAR")) ? 0.0 : ParseDouble(v);
}

void cXmlStore::GetFloat(const cXmlKey& key, float* value) const
{
    double d = *value;
    GetDouble(key, &d);
    *value = std::fabs(d) <= FLT_MAX ? float(d) : 0.0f;     // out of the 32-bit range: no number
}

void cXmlStore::SetValue(const cXmlKey& key, const wxString& value)
{
    if (!document)
        return;
    if (wxXmlNode* n = FindKey(key)) {
        if (!n->GetChildren()) {
            // An empty element without a default reads as empty already.
            if (value.empty() && !n->HasAttribute(wxS("default")))
                return;
            // An empty value is added too when there is a "default" attribute, as the new child
            // hides that default from GetValue.
            n->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), value));
        }
        else if (n->GetChildren()->GetContent() != value)
            n->GetChildren()->SetContent(value);
        else
            return;
        // An equal value has returned above, so setting a key to what it already holds leaves
        // modified false and SaveConfig need not write the file.
        Changed();
        return;
    }
    wxXmlNode* root = document->GetRoot();
    if (!root)
        return;
    Changed();
    wxXmlNode* el = new wxXmlNode(wxXML_ELEMENT_NODE, key);
    el->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), value));
    // The tree owns the new element from here on. It becomes the root's first child, wherever the
    // cursor stands.
    root->InsertChild(el, root->GetChildren());
}

void cXmlStore::SetCString(const cXmlKey& key, const char* value)
{
    wxString s;
    // Each byte becomes the character with the same code, so bytes from 128 up are taken as ISO
    // 8859-1, not as UTF-8. Null is stored as an empty value.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value ? value : ""); *p; ++p)
        s += wxUniChar(unsigned(*p));
    SetValue(key, s);
}

void cXmlStore::SetBool(const cXmlKey& key, bool value) { SetValue(key, value ? wxS("1") : wxS("0")); }
void cXmlStore::SetInt(const cXmlKey& key, int32_t value) { SetValue(key, wxString::Format("%d", value)); }
void cXmlStore::SetUInt(const cXmlKey& key, uint32_t value) { SetValue(key, wxString::Format("%d", int32_t(value))); }
void cXmlStore::SetLong(const cXmlKey& key, int64_t value) { SetValue(key, wxString::Format("%lld", (long long)value)); }
void cXmlStore::SetULong(const cXmlKey& key, uint64_t value) { SetValue(key, wxString::Format("%lld", (long long)int64_t(value))); }
void cXmlStore::SetDouble(const cXmlKey& key, double value) { SetValue(key, FormatDouble(value, 6)); }
void cXmlStore::SetFloat(const cXmlKey& key, float value) { SetDouble(key, double(value)); }

void cXmlStore::GoToRoot()
{
    if (document && document->GetRoot())
        cursor = document->GetRoot()->GetChildren();
}

// Remembers the cursor for PopNode. A full stack stores nothing, so callers must not nest deeper
// than kMaxDepth, or a later PopNode returns to an outer level.
void cXmlStore::PushNode()
{
    if (depth >= kMaxDepth)
        return;
    nodeStack[depth++] = cursor;
}

void cXmlStore::PopNode()
{
    if (depth == 0)
        return;
    cursor = nodeStack[--depth];
}

// False at the last sibling, with the cursor still on it, so a loop can handle the current node
// first and then ask for the next.
bool cXmlStore::NextSibling()
{
    if (cursor && cursor->GetNext()) {
        cursor = cursor->GetNext();
        return true;
    }
    return false;
}

// Moves the cursor to the first child of the element found; on failure it stays. The way back is
// PopNode or GoToRoot, so a caller that wants to return here calls PushNode first.
bool cXmlStore::EnterChild(const cXmlKey& key)
{
    if (!document || !cursor)
        return false;
    wxXmlNode* n = FindKey(key);
    if (!n || !n->GetChildren())
        return false;
    cursor = n->GetChildren();
    return true;
}

// False only when the node has no "id" attribute; an id that is no number counts as 0. The text is
// that of the first text or CDATA child, or empty without one; a null text skips that work.
bool cXmlStore::ReadIdText(const wxXmlNode* node, int64_t* id, wxString* text)
{
    static const wxString kId(wxS("id"));
    wxString idText;
    if (!node->GetAttribute(kId, &idText))
        return false;
    *id = IdNumber(idText);
    if (text) {
        wxString content;
        for (wxXmlNode* c = node->GetChildren(); c; c = c->GetNext())
            if (c->GetType() == wxXML_TEXT_NODE || c->GetType() == wxXML_CDATA_SECTION_NODE) {
                content = c->GetContent();
                break;
            }
        ExpandTextEscapes(&content);
        *text = content;
    }
    return true;
}

int64_t cXmlStore::IdNumber(const wxString& text)
{
    int64_t id = 0;
    ParseSigned(text, &id);
    return id;
}

void cXmlStore::ExpandTextEscapes(wxString* text)
{
    // The escapes are two characters each, a backslash and a letter; texts without a backslash are
    // spared both replacements.
    if (text->find(wxS('\\')) != wxString::npos) {
        text->Replace(wxS("\\n"), wxS("\n"));
        text->Replace(wxS("\\t"), wxS("\t"));
    }
}

// Returns the id when found and 0 when not, so a search for id 0 gives 0 either way. The text is
// left alone when nothing matches.
long cXmlStore::GetTextById(long id, wxString* text) const
{
    if (!document || !cursor)
        return 0;
    for (wxXmlNode* n = cursor; n; n = n->GetNext()) {
        int64_t v = 0;
        // Compares the id alone first, so that only the matching node's text is copied and
        // expanded.
        if (!ReadIdText(n, &v, nullptr) || v != id)
            continue;
        ReadIdText(n, &v, text);
        return id;
    }
    return 0;
}

// A package that cannot be read leaves the pointer null, and the member calls then return null or
// an empty name. The filter matters only to ZipNextMember.
void cXmlStore::ZipOpen(const wxString& path, const wxString& filter)
{
    ZipClose();
    nextMember = 0;
    memberFilter = filter;
    archivePath = path;
    package = cResourcePackage::Open(path);
}

void cXmlStore::ZipClose()
{
    ZipCloseMember();
    package.reset();
}

wxInputStream* cXmlStore::ZipOpenMember(const wxString& name)
{
    if (!package)
        return nullptr;
    // One member is open at a time: the stream given out before is deleted here. The store owns
    // the streams, so callers must not delete them.
    ZipCloseMember();
    wxString inside = name;
    // "res.pkg#zip:/a.xml" is cut to "/a.xml" and then, without its leading slash, to "a.xml", the
    // form in which the package lists it.
    int at = inside.Find("#zip:");
    if (at != wxNOT_FOUND)
        inside = inside.Mid(size_t(at) + 5);
    while (inside.StartsWith("/"))
        inside.Remove(0, 1);
    const cResourcePackage::Member* m = package->Find(inside);
    if (!m || !package->Extract(*m, &memberBytes)) {
        memberBytes.clear();
        return nullptr;
    }
    // The stream reads straight from memberBytes without a copy, so the bytes must stay unchanged
    // while it exists; ZipCloseMember deletes the stream before them.
    member = std::make_unique<wxMemoryInputStream>(memberBytes.data(), memberBytes.size());
    return member.get();
}

void cXmlStore::ZipCloseMember()
{
    member.reset();
    memberBytes.clear();
}

wxString cXmlStore::ZipNextMember()
{
    if (!package)
        return wxString();
    // The filter's folder, and the pattern the names in it must match.
    const wxString folder = memberFilter.Contains("/") ? memberFilter.BeforeLast('/') : wxString();
    const wxString pattern = memberFilter.AfterLast('/');
    const auto& members = package->Members();
    while (nextMember < members.size()) {
        // The position moves on before the test, so the next call continues behind the name
        // returned; an empty name marks the end.
        const wxString& name = members[nextMember++].name;
        const wxString dir = name.Contains("/") ? name.BeforeLast('/') : wxString();
        if (dir == folder && wxMatchWild(pattern, name.AfterLast('/'), false))
            return name;
    }
    return wxString();
}

// Moves the damaged file aside under ".bad", replacing an earlier one, and writes the defaults in
// its place through a store of its own. False means the file could not be moved, and then nothing
// new is written.
bool cXmlStore::ReplaceDamagedConfig(const wxString& path)
{
    wxLogNull quiet;
    wxString bad = path + ".bad";
    if (!wxRenameFile(path, bad, true))
        return false;
    cXmlStore defaults;
    defaults.ZipOpen(GetResourcesDir() + "/res.pkg", "*.xml");
    wxInputStream* in = defaults.ZipOpenMember("default_config.xml");
    if (!in || !defaults.LoadStream(in) || !defaults.document->GetRoot()) {
        // Without the defaults an empty settings file still lets later updates be kept.
        delete defaults.document;
        defaults.document = new wxXmlDocument();
        // The root is needed: Save refuses a document without one, and SetValue has nowhere to add
        // a key.
        defaults.document->SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "OrvaneConfig"));
    }
    defaults.Save(path);
    PendingRepairNotice() = bad;
    return true;
}

bool cXmlStore::TakeRepairNotice(wxString* badPath)
{
    wxString& p = PendingRepairNotice();
    if (p.empty())
        return false;
    if (badPath)
        *badPath = p;
    p.clear();
    return true;
}

// True means there was no settings file and the defaults were tried, whether or not they loaded;
// defaultsLoaded tells that. False means a file was there, even one that could not be read.
bool cXmlStore::OpenConfig()
{
    defaultsLoaded = false;
    wxString cfg = GetConfigPath();
    if (wxFileExists(cfg)) {
        if (!LoadFile(cfg) && ReplaceDamagedConfig(cfg))
            LoadFile(cfg);
        return false;
    }
    ZipOpen(GetResourcesDir() + "/res.pkg", "*.xml");
    if (wxInputStream* in = ZipOpenMember("default_config.xml"))
        defaultsLoaded = LoadStream(in);
    return true;
}

void cXmlStore::CloseConfig(bool defaultsUsed, bool writeBack)
{
    if (defaultsUsed) {
        // Defaults that failed to load are not written, so the next start finds no settings file
        // and tries them again.
        if (writeBack && defaultsLoaded) {
            wxString dir = GetUserDataDir();
            if (!wxDirExists(dir))
                orvane::CreateUserDataDir(dir);
            Save(GetConfigPath());
        }
        ZipCloseMember();
        ZipClose();
    }
    Close();
}

bool cXmlStore::OpenConfigForUpdate()
{
    // A missing file stays missing (nothing to update); a damaged one is replaced first.
    wxString cfg = GetConfigPath();
    // Fails alike for a missing and a damaged file; the existence test below tells the two apart.
    if (LoadFile(cfg))
        return true;
    if (!wxFileExists(cfg) || !ReplaceDamagedConfig(cfg))
        return false;
    return LoadFile(cfg);
}

// A document from another source than the settings file is written even when unmodified. The test
// needs loadedPath, which Close clears, so closing comes last.
void cXmlStore::SaveConfig()
{
    // Settings read from "config.xml" and set to the values they had are not written again.
    if (document && document->GetRoot() && (modified || loadedPath != GetConfigPath()))
        Save(GetConfigPath());
    Close();
}
