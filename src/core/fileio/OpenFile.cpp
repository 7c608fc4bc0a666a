// Opening drawings from every source: one dispatch by file ending, the normalisation of a fresh
// import, the hot folder, the open and save dialogs and the recent files.
#include "document/cDocument.h"
#include "cutting/cSegments.h"
#include "document/DrawingPrint.h"
#include "fileio/DialogPaths.h"
#include "fileio/SavedFile.h"
#include "import/ImportSupport.h"
#include "import/cEpsImport.h"
#include "import/cSvgImport.h"
#include "platform/Paths.h"
#if __has_include("import/cPltImport.h")
#include "import/cPltImport.h"
#define ORVANE_HAVE_PLT 1
#endif
#if __has_include("import/cContourReader.h")
#include "import/cContourReader.h"
#define ORVANE_HAVE_CONTOUR 1
#endif

#include <wx/cmdline.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Filter index of the last confirmed open dialog, kept for the whole run.
int openFilterIndex = 0;

const char kImportFilter[] =
    "All supported formats | *.ov;*.eps;*.ps;*.epsf;*.epi;*.epsi;*.ai;*.plt;*.hpgl;*.dmpl;*.emf;*.rtf;*.txt;*.dxf;*.pdf;*.svg";
const char kSaveFilter[] = "Orvane (*.ov) |*.ov";

bool EndsWith(const wxString& lower, const char* ending)
{
    return lower.EndsWith(ending);
}

}  // namespace


// Which reader a file goes to, by its lower-cased ending.
static wxString ImporterForPath(const wxString& path)
{
    wxString lower = path.Lower();
    if (EndsWith(lower, ".ov"))
        return "ov";
    if (EndsWith(lower, ".dmpl") || EndsWith(lower, ".plt") || EndsWith(lower, ".hpgl"))
        return "plt";
    if (EndsWith(lower, ".svg"))
        return "svg";
    if (EndsWith(lower, ".dxf"))
        return "contour";
    return "eps";
}

static void ImportEps(cDocument* doc, const wxString& path)
{
    cEpsImport importer(doc);
    importer.Import(path);
}

int cDocument::OpenFile(const wxString& path)
{
    // One drawing at a time: a request arriving while a reader yields to the event loop waits in
    // cOpenRequests until this open is over, instead of mixing a second file into this drawing; and
    // a drawing being saved is written whole before anything replaces it.
    if (opening || saving)
        return 0;
    struct OpeningMark {
        uint8_t& flag;
        explicit OpeningMark(uint8_t& f) : flag(f) { flag = 1; }
        ~OpeningMark() { flag = 0; }
    } mark(opening);
    wxFileName fn(path);
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    wxString full = fn.GetFullPath();
    // The drawing on screen is replaced only with the user's word when it holds changes not saved;
    // Cancel leaves it as it is.
    if (!path.empty() && wxFileExists(full) && !ConfirmDropEdits())
        return 0;
    nextObjectNumber = 0;
    std::memcpy(rotationMatrix, initialMatrix, sizeof(rotationMatrix));
    if (path.empty() || !wxFileExists(full))
        return 0;
    wxString kind = ImporterForPath(path);
    lastImporter = kind;
    bool damagedBlock = false;
    if (kind == "ov") {
        bool drawing = false;
        const int block = CheckDocumentData(full, &drawing);
        if (block == 1 && drawing) {
            fileName = full;
            {
                // The tiles of the file replace whatever the EPS part would be tiled into.
                cSegments::Quiet quiet(segments);
                ImportEps(this, full);
                NormaliseImport();
            }
            ReadDocumentData(full);
            colourRows = 1;
            AddRecentFile();
            if (mainFrame)
                mainFrame->UpdateTitle();
            NoteDrawingSaved();
            return 1;
        }
        // Half a drawing would open as if it were the whole one: the drawing that is open stays.
        if (block == 4) {
            if (mainFrame)
                mainFrame->ShowMessageText(kCutShortText, "Orvane");
            return 0;
        }
        // No usable data block (or one without artwork): the file is an ordinary EPS file with our
        // ending, read aside like any other, so that one that gives nothing leaves the drawing.
        kind = lastImporter = "eps";
        damagedBlock = block == 3;
    }
#ifndef ORVANE_HAVE_CONTOUR
    if (kind == "contour")
        kind = lastImporter = "eps";
#endif
    // The readers of plot and DXF files say nothing when a file holds nothing they read; the
    // others say why themselves.
    const bool sayNothingFound = kind == "plt" || kind == "contour";
    bool found = ImportAside([&](cDocument* into) {
        if (kind == "plt") {
#ifdef ORVANE_HAVE_PLT
            cPltImport importer(into);
            importer.SetScale(40.0);
            importer.Import(full);
#else
            ImportEps(into, full);
#endif
        } else if (kind == "svg") {
            cSvgImport importer(into);
            importer.Import(full);
        } else if (kind == "contour") {
#ifdef ORVANE_HAVE_CONTOUR
            cContourReader reader;
            reader.Init(into);
            reader.Read(full);
#endif
        } else {
            ImportEps(into, full);
        }
    });
    if (!found) {
        // The drawing that was open stays, with its name; a file that cannot be read was named.
        if (sayNothingFound && mainFrame && wxFile::Access(full, wxFile::read))
            mainFrame->ShowMessageText("No objects could be found.", "Message");
        return 0;
    }
    fileName = full;
    NormaliseImport();
    if (segments && (kind != "eps" || ImporterForPath(path) == "ov"))
        segments->RefreshTiles();
    if (damagedBlock && mainFrame)
        mainFrame->ShowMessageText(kDamagedBlockText, "Orvane");
    NoteDrawingSaved();
    return 1;
}

// Reads a file into a document of its own, with this document's frame, settings and texts, so
// that a file giving nothing to cut leaves this drawing as it was. What it gives replaces the
// drawing. True when it gave anything.
bool cDocument::ImportAside(const std::function<void(cDocument*)>& read)
{
    GetText(82);                      // the readers' progress title: texts are lent, so loaded first
    cDocument aside;
    aside.mainFrame = mainFrame;
    aside.busy = busy;
    aside.dataFolder = dataFolder;
    aside.useSignModules = useSignModules;
    aside.languageTexts = languageTexts;
    std::memcpy(aside.initialMatrix, initialMatrix, sizeof initialMatrix);
    read(&aside);
    aside.languageTexts = nullptr;
    aside.mainFrame = nullptr;
    if (!HoldsDrawing(&aside)) {
        aside.ClearDocument();
        return false;
    }
    ClearDocument();
    objects = aside.objects;
    currentObject = aside.currentObject;
    currentNode = firstNode = nullptr;
    pathObject = nullptr;
    nextObjectNumber = aside.nextObjectNumber;
    segmentLineMode = aside.segmentLineMode;
    std::memcpy(range, aside.range, sizeof range);
    std::memcpy(workingBounds, aside.workingBounds, sizeof workingBounds);
    aside.objects = nullptr;
    aside.currentObject = nullptr;
    aside.ClearDocument();
    return true;
}

void cDocument::MarkCompoundPaths()
{
    PathObject* a = objects;
    if (!a)
        return;
    PathObject* b = a->nextObject;
    auto stops = [](const PathObject* first, const PathObject* x) {
        return x->fillColour != first->fillColour ||
               (x->bbox[0] == first->bbox[0] && x->bbox[1] == first->bbox[1] &&
                x->bbox[2] == first->bbox[2] && x->bbox[3] == first->bbox[3]);
    };
    while (b) {
        PathObject* c = b;
        while (c && !stops(a, c))
            c = c->nextObject;
        if (c == b) {
            a = b;
            b = b->nextObject;
            continue;
        }
        // a .. (object before c) form one compound path.
        PathObject* last = a;
        for (PathObject* o = a; o && o != c; o = o->nextObject) {
            o->flags |= OBJ_COMPOUND;
            last = o;
        }
        last->flags &= ~uint64_t(OBJ_COMPOUND);
        a = last;
        b = c;
    }
}

int cDocument::NormaliseImport()
{
    if (!objects)
        return 0;
    colourRows = 1;
    recoloured = 0;
    // Busy while the drawing is normalised; a caller that was busy before stays so.
    const uint8_t wasBusy = busy;
    busy = 1;
    partialColourFit = 0;
    if (mainFrame) {
        mainFrame->ResetColorBarScroll();
        mainFrame->DrawingReplaced();
    }
    for (int i = 0; i < 4; ++i)
        fileRange[i] = range[i];
    resizeProportionally = 1;
    double w = double(fileRange[2]) - fileRange[0], h = double(fileRange[3]) - fileRange[1];
    size[0] = float(w * 25.4 / 72.0);
    size[1] = float(h * 25.4 / 72.0);
    // A single straight line has no height (or width): keep one unit per point on that axis.
    scaleX = size[0] != 0 ? w / size[0] : 72.0 / 25.4;
    scaleY = size[1] != 0 ? h / size[1] : 72.0 / 25.4;
    ComputeRange();
    for (int i = 0; i < 4; ++i)
        viewRect[i] = viewRectCopy[i] = viewOrigin[i] = range[i];
    ComputeRange();
    ComputeScale(3);
    BuildColourTable(0);
    ClearViewHistory();
    sizeIsColourSize = 0;
    colourSize[0] = colourSize[1] = 0;
    measuredSize[0] = measuredSize[1] = 0;
    ForgetTileLayouts();
    MarkCompoundPaths();
    if (useLockedScale) {
        double f = scaleFactorX / 100.0;
        if (f > 0) {
            size[0] = float(w * 25.4 / 72.0 * f);
            size[1] = float(h * 25.4 / 72.0 * f);
            scaleX = size[0] != 0 ? w / size[0] : 72.0 / 25.4 / f;
            scaleY = size[1] != 0 ? h / size[1] : 72.0 / 25.4 / f;
        }
    }
    ResetColourSelection();
    busy = wasBusy;
    rotation = lastRotation = 0;
    if (mainFrame && (importFlag & 4))
        mainFrame->SetWireframe(true);
    if (importFlag & 1) {
        if (mainFrame)
            mainFrame->RotateDocument();
        else if (colourCount > 0)
            RotateQuarterCommand();
    }
    if (importFlag & 2)
        Mirror();
    if (mainFrame) {
        mainFrame->ResetToolMode();
        mainFrame->BuildColorBar();
    }
    if (segments)
        segments->RedrawTiles();
    AddRecentFile();
    if (mainFrame) {
        mainFrame->UpdateTitle();
        mainFrame->RefreshAll();
        mainFrame->RefreshWorkArea();
    }
    return 1;
}

wxString FindNewestFile(const wxString& folder)
{
    wxLogNull quiet;
    wxDir dir;
    if (!wxDirExists(folder) || !dir.Open(folder))
        return wxString();
    wxString name, best;
    long long bestTime = 0;
    bool first = true;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES); more; more = dir.GetNext(&name)) {
        wxString path = folder + "/" + name;
        struct stat st;
        bool exists = stat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode);
        long long t = -1;
        if (exists && st.st_mtime >= 0 && st.st_mtime <= 0x7FFFFFFF)
            t = (long long)st.st_mtime;
        if (first) {
            if (!exists)
                return wxString();
            best = name;
            bestTime = t;
            first = false;
        } else if (exists && t > bestTime) {
            best = name;
            bestTime = t;
        }
    }
    return best;
}

// Takes the newest file of a folder; with "UseReadyMap" it then goes to "Ready", but only once it
// opened and a copy stands there, so the user's file is never lost.
static void TakeNewestFrom(cDocument* doc, const wxString& folder)
{
    wxString name = FindNewestFile(folder);
    if (name.length() >= 2) {
        wxString src = folder + "/" + name;
        int opened = doc->OpenFile(src);
        if (opened && doc->useReadyMap == 1) {
            wxString dst = doc->GetDataFolder() + "/Ready/" + name;
            if (wxCopyFile(src, dst, true))
                wxRemoveFile(src);
        }
    }
    if (name.length() < 3 && doc->GetMainFrame())
        doc->GetMainFrame()->ShowMessage(343);
}

int cDocument::OpenOrImport(bool first, bool second)
{
    wxLogNull quiet;
    if (first) {
        wxString saved = constantOpenFilePath;
        constantOpenFilePath = second ? dataFolder + "/Ready" : orvane::ImportDir(dataFolder);
        wxString chosen = OpenFileDialog(kImportFilter);
        constantOpenFilePath = saved;
        if (!chosen.empty())
            OpenFile(chosen);
        return 1;
    }
    if (!second && !(importFlag & 8)) {
        TakeNewestFrom(this, orvane::ImportDir(dataFolder));
        return 1;
    }
    if (constantOpenFilePath.length() < 2)
        return 1;
    TakeNewestFrom(this, constantOpenFilePath);
    return 1;
}

wxString cDocument::OpenFileDialog(const wxString& wildcard)
{
    if (constantOpenFilePath.length() >= 2)
        recentPath = constantOpenFilePath;
    if (!mainFrame)
        return wxString();
    int index = openFilterIndex;
    // The stored path names the file last chosen: the dialog opens in its folder.
    wxString chosen = mainFrame->FileDialog(false, orvane::DialogFolderFor(recentPath), wxString(), wildcard, &index);
    if (chosen.empty())
        return chosen;
    openFilterIndex = index;
    // The drawing takes the file's name once the file has opened (OpenFile): until then the title
    // names the drawing on screen, which a Save must write.
    recentPath = chosen;
    return chosen;
}

bool cDocument::SaveAs()
{
    SavingMark mark(saving);
    const wxString folder = constantSaveFilePath.length() >= 2 ? constantSaveFilePath : recentPath;
    orvane::DialogStart start;
    start.folder = orvane::DialogFolderFor(folder);
    return SaveAsFrom(start);
}

bool cDocument::SaveAsFrom(orvane::DialogStart start)
{
    if (!mainFrame)
        return false;
    SavingMark mark(saving);
    wxString path;
    for (;;) {
        int index = 0;
        const wxString chosen = mainFrame->FileDialog(true, start.folder, start.name, kSaveFilter, &index);
        if (chosen.empty())
            return false;
        path = orvane::DrawingFilePath(chosen);
        // The dialog asked about the name as it was typed, and says nothing of a file that is
        // read-only; a file that has the name with our ending, or one that is read-only, is replaced
        // only when the user says so. Otherwise the dialog comes back with the name.
        const bool readOnly = orvane::ReadOnlyFile(path);
        if (!wxFileExists(path) || (path == chosen && !readOnly) || mainFrame->AskReplaceFile(path, readOnly, false))
            break;
        const wxFileName typed(chosen);
        start.folder = typed.GetPath();
        start.name = typed.GetFullName();
    }
    if (!WriteDocument(path)) {
        // The previous file, if any, is untouched: the writer only replaces it after a full write.
        mainFrame->ShowMessageText(wxString::Format("The drawing could not be saved as\n%s", path), "Orvane");
        return false;
    }
    // The drawing is the file it was saved as now: the title names it, the next Save writes it, it
    // stands in the recent files, and the file dialogs start in its folder.
    fileName = path;
    recentPath = path;
    AddRecentFile();
    mainFrame->UpdateTitle();
    NoteDrawingSaved();
    return true;
}

bool cDocument::HasUnsavedEdits()
{
    using drawingprint::Part;
    if (!IsLoaded() || !savedArtwork || !savedRest)
        return false;
    // The small part first: most edits show there, and it costs little.
    return !drawingprint::Matches(*this, Part::kRest, *savedRest) ||
           !drawingprint::Matches(*this, Part::kArtwork, *savedArtwork);
}

void cDocument::NoteDrawingSaved()
{
    using drawingprint::Part;
    KeepEdits();
    // What our own file holds now: a save in place checks that nobody replaced it meanwhile.
    savedStamp = fileName.Lower().EndsWith(".ov") ? orvane::StampOf(fileName) : orvane::FileStamp();
    savedArtwork = std::make_shared<const DrawingPrint>(
        drawingprint::Take(*this, Part::kArtwork, savedArtwork ? savedArtwork->numbers.size() : 0));
    savedRest = std::make_shared<const DrawingPrint>(drawingprint::Take(*this, Part::kRest));
}

void cDocument::ChangeView(const std::function<void()>& change)
{
    using drawingprint::Part;
    const bool asSaved = IsLoaded() && savedArtwork && savedRest && !HasUnsavedEdits();
    change();
    if (!asSaved)
        return;
    savedArtwork = std::make_shared<const DrawingPrint>(
        drawingprint::Take(*this, Part::kArtwork, savedArtwork->numbers.size()));
    savedRest = std::make_shared<const DrawingPrint>(drawingprint::Take(*this, Part::kRest));
}

void cDocument::ShowAllColours()
{
    ChangeView([this] { ResetColourSelection(); });
}

void cDocument::FollowSettings(const std::function<void()>& change)
{
    using drawingprint::Part;
    // The settings lay out tiles and sizes anew and leave the artwork as it is: only the rest is
    // looked at. Where it was as saved, it is as saved after the change too; the artwork keeps its
    // own state, changed or not.
    const bool restAsSaved = savedRest && drawingprint::Matches(*this, Part::kRest, *savedRest);
    change();
    if (restAsSaved)
        savedRest = std::make_shared<const DrawingPrint>(drawingprint::Take(*this, Part::kRest));
}

void cDocument::GiveUpEdits()
{
    using drawingprint::Part;
    if (!HasUnsavedEdits())
        return;
    givenUpArtwork = std::make_shared<const DrawingPrint>(
        drawingprint::Take(*this, Part::kArtwork, savedArtwork ? savedArtwork->numbers.size() : 0));
    givenUpRest = std::make_shared<const DrawingPrint>(drawingprint::Take(*this, Part::kRest));
}

void cDocument::KeepEdits()
{
    givenUpArtwork.reset();
    givenUpRest.reset();
}

bool cDocument::ConfirmDropEdits()
{
    using drawingprint::Part;
    if (!mainFrame || !HasUnsavedEdits())
        return true;
    // Changes the user has given up already, and not changed since, are not asked about again.
    if (givenUpArtwork && givenUpRest && drawingprint::Matches(*this, Part::kRest, *givenUpRest) &&
        drawingprint::Matches(*this, Part::kArtwork, *givenUpArtwork))
        return true;
    // The question and the save it may lead to are one: nothing handed over meanwhile opens
    // before they are over.
    SavingMark mark(saving);
    switch (mainFrame->AskSaveEdits(wxFileName(fileName).GetFullName())) {
    case cMainFrameLink::EditsAnswer::kSave:
        return SaveDrawing();
    case cMainFrameLink::EditsAnswer::kDontSave:
        return true;
    default:
        return false;
    }
}

bool cDocument::SaveDrawing()
{
    SavingMark mark(saving);
    // Only our own file is written in place; a drawing read from another format gets a name of its
    // own, offered as its name with our ending, beside it.
    if (!fileName.Lower().EndsWith(".ov")) {
        if (fileName.empty() || fileName == GetBundlePath() + "/Resources/ov.ai")
            return SaveAs();
        const wxFileName from(fileName);
        orvane::DialogStart start;
        start.folder = orvane::DialogFolderFor(from.GetPath());
        start.name = from.GetName() + ".ov";
        return SaveAsFrom(start);
    }
    // A job the user made read-only is replaced only with the user's yes; so is one that another
    // program replaced or changed since it was opened or saved here. One question says both.
    const bool readOnly = orvane::ReadOnlyFile(fileName);
    const bool changed = orvane::ChangedSince(savedStamp, fileName);
    if ((readOnly || changed) && (!mainFrame || !mainFrame->AskReplaceFile(fileName, readOnly, changed)))
        return false;
    if (!WriteDocument(fileName)) {
        if (mainFrame)
            mainFrame->ShowMessageText(wxString::Format("The drawing could not be saved as\n%s", fileName), "Orvane");
        return false;
    }
    AddRecentFile();
    NoteDrawingSaved();
    return true;
}

void cDocument::AddRecentFile()
{
    // The program's own start document is no file of the user's.
    if (fileName == GetBundlePath() + "/Resources/ov.ai")
        return;
    if (recFile[0] == fileName)
        return;
    // A file already on the list moves to the top, the ones above it down one place: a job opened
    // every day stays on the list. A new one pushes the last one off.
    int from = 4;
    for (int i = 0; i < 5; ++i)
        if (recFile[i] == fileName) {
            from = i;
            break;
        }
    for (int i = from; i > 0; --i)
        recFile[i] = recFile[i - 1];
    recFile[0] = fileName;
    RecentFilesChanged();
}

void cDocument::RecentFilesChanged()
{
    // Stored at once: a program that is killed keeps the day's files.
    StoreRecentFiles();
    if (mainFrame && mainFrame->IsFrameShown())
        mainFrame->BuildMenuBar();
}

void cDocument::OpenUrl(const wxString& url)
{
    if (!url.empty() && mainFrame)
        mainFrame->OpenUrl(url);
}

void cDocument::OpenWithDefaultApp(const wxString& path)
{
    if (path.empty())
        return;
    wxLogNull quiet;
    // The ending of the file name, not the text after the first "." of the whole path.
    wxFileName fn(path);
    fn.MakeAbsolute();
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(fn.GetExt()));
    if (!type)
        return;
    // The viewer's command is split into words around a stand-in before the real name takes its
    // place, so no character of a file name can add words or commands. The absolute path never
    // starts with "-", so it cannot be taken for an option either.
    const wxString standIn = "ORVANE_DOCUMENT_PATH";
    wxString command = type->GetOpenCommand(standIn);
    if (command.empty())
        return;
    wxArrayString words = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    if (words.empty())
        return;
    std::vector<wxCharBuffer> buffers;
    for (wxString word : words) {
        word.Replace(standIn, fn.GetFullPath());
        buffers.push_back(word.fn_str());
    }
    std::vector<const char*> argv;
    for (const wxCharBuffer& b : buffers)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    wxExecute(argv.data(), wxEXEC_ASYNC);
}
