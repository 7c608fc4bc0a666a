// The document's own keys of "config.xml".
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/log.h>

// Fills the document from one pass over the store. The keys shared with LoadPreferenceSettings are
// read through ReadPreferenceKeys, so the unit check runs on both paths. The repair notice comes
// last, after the store is closed.
void cDocument::LoadSettings()
{
    cXmlStore st;
    bool defaults = st.OpenConfig();
    st.GetString("Manufacturer", &manufacturer);
    st.GetString("PlotterName", &plotterName);
    st.GetInt("UseReadyMap", &useReadyMap);
    st.GetBool("UseSignModules", &useSignModules);
    st.GetBool("ResizeProportionally", &resizeProportionally);
    st.GetBool("UseLockedScale", &useLockedScale);
    st.GetBool("bIsExitOk", &bIsExitOk);
    st.GetFloat("RollBackX", &rollBack[0]);
    st.GetFloat("RollBackY", &rollBack[1]);
    st.GetFloat("SegmSizeX", &segmSize[0]);
    st.GetFloat("SegmSizeY", &segmSize[1]);
    // The typed tile size starts out equal to the stored one.
    typedTileSize[0] = segmSize[0];
    typedTileSize[1] = segmSize[1];
    st.GetFloat("RollSizeX", &rollSize[0]);
    st.GetFloat("RollSizeY", &rollSize[1]);
    st.GetDouble("WeedFrameDistans", &weedFrameDistans);
    st.GetFloat("ScaleFactorX", &scaleFactorX);
    st.GetFloat("ScaleFactorY", &scaleFactorY);
    st.GetString("RecentPath", &recentPath);
    // Keys count from 1 and the array from 0: recFile[0] is "RecFile1" and recFile[4] is
    // "RecFile5". SaveSettings and StoreRecentFiles must keep the same numbering.
    for (int i = 0; i < 5; ++i)
        st.GetString(wxString::Format("RecFile%d", i + 1), &recFile[i]);
    st.GetInt("ShowedBundleMsg", &showedBundleMsg);
    st.GetFloat("OverlapX", &overlapX);
    st.GetFloat("OverlapY", &overlapY);
    st.GetBool("FitArea", &fitArea);
    st.GetLong("JB_DocumentNr", &jobNumber);
    ReadPreferenceKeys(st);
    st.CloseConfig(defaults, true);
    ReportSettingsRepair();
}

// Rereads just the preference keys, so the sizes, scale factors and recent files held in memory
// stay as they are.
void cDocument::LoadPreferenceSettings()
{
    cXmlStore st;
    bool defaults = st.OpenConfig();
    ReadPreferenceKeys(st);
    st.CloseConfig(defaults, true);
    ReportSettingsRepair();
}

// Also derives decimals, which has no key of its own here and must follow metricsType. A stored
// unit of 7 becomes 0 with 2 decimals, and the next SaveSettings writes that 0 back.
void cDocument::ReadPreferenceKeys(const cXmlStore& st)
{
    st.GetInt("MetricsType", &metricsType);
    st.GetString("ConstantOpenFilePath", &constantOpenFilePath);
    st.GetString("ConstantSaveFilePath", &constantSaveFilePath);
    st.GetString("Language", &language);
    st.GetULong("ImportFlag", &importFlag);
    // The unit indexes the mm/cm/inch tables: anything outside them is millimetres, negative
    // values included.
    switch (metricsType) {
    case 1: decimals = 3; break;
    case 2: decimals = 4; break;
    case 0: decimals = 2; break;
    default: metricsType = 0; decimals = 2; break;
    }
}

// Writes the document's keys into the opened settings and stores them with one SaveConfig at the
// end. When the settings cannot be opened for update, it returns with nothing written and no
// message.
void cDocument::SaveSettings()
{
    wxLogNull quiet;
    cXmlStore st;
    if (!st.OpenConfigForUpdate())
        return;
    st.SetInt("UseReadyMap", useReadyMap);
    st.SetInt("MetricsType", metricsType);
    st.SetBool("UseSignModules", useSignModules != 0);
    st.SetBool("ResizeProportionally", resizeProportionally != 0);
    st.SetBool("UseLockedScale", useLockedScale != 0);
    st.SetBool("bIsExitOk", bIsExitOk != 0);
    // The cutter dialog owns these two; the document follows what it stored.
    st.GetFloat("RollBackX", &rollBack[0]);
    st.GetFloat("RollBackY", &rollBack[1]);
    // The tile size stored is the one meant for new tiles, not segmSize taken directly.
    // StoreMediaSizes does the same, so both routes leave the same kind of value in the file.
    const std::array<float, 2> tile = TileSizeForNewTiles();
    WriteMediaSizes(st, {{rollSize[0], rollSize[1]}, {tile[0], tile[1]}});
    st.SetFloat("ScaleFactorX", scaleFactorX);
    st.SetFloat("ScaleFactorY", scaleFactorY);
    st.SetString("ConstantOpenFilePath", constantOpenFilePath);
    st.SetString("ConstantSaveFilePath", constantSaveFilePath);
    st.SetString("RecentPath", recentPath);
    for (int i = 0; i < 5; ++i)
        st.SetString(wxString::Format("RecFile%d", i + 1), recFile[i]);
    st.SetString("Language", language);
    st.SetInt("ShowedBundleMsg", showedBundleMsg);
    st.SetULong("ImportFlag", importFlag);
    // Where the unused media begins survives the exit: jobs move it past their work, so the next
    // session's first job starts past the last one's. Only the user sets it back (new media).
    st.SetBool("FitArea", fitArea != 0);
    st.SetLong("JB_DocumentNr", jobNumber);
    st.SetBool("LockedTilesize", lockedTilesize != 0);
    st.SaveConfig();
    ReportSettingsRepair();
}

// Sets the four size keys for both SaveSettings and StoreMediaSizes. It does not save: the caller
// must still call SaveConfig, or the values are lost with the store.
void cDocument::WriteMediaSizes(cXmlStore& st, const MediaSizes& m) const
{
    st.SetFloat("SegmSizeX", m.tile[0]);
    st.SetFloat("SegmSizeY", m.tile[1]);
    st.SetFloat("RollSizeX", m.roll[0]);
    st.SetFloat("RollSizeY", m.roll[1]);
}

// Stores the roll and tile sizes alone, without waiting for SaveSettings. The document's other
// unsaved values are not written by this call.
void cDocument::StoreMediaSizes() const
{
    wxLogNull quiet;
    cXmlStore st;
    if (!st.OpenConfigForUpdate())
        return;
    const std::array<float, 2> tile = TileSizeForNewTiles();
    WriteMediaSizes(st, {{rollSize[0], rollSize[1]}, {tile[0], tile[1]}});
    st.SaveConfig();
}

// Stores the five recent-file entries alone, under the keys LoadSettings reads. Like
// StoreMediaSizes, it gives up silently when the settings cannot be opened for update.
void cDocument::StoreRecentFiles() const
{
    wxLogNull quiet;
    cXmlStore st;
    if (!st.OpenConfigForUpdate())
        return;
    for (int i = 0; i < 5; ++i)
        st.SetString(wxString::Format("RecFile%d", i + 1), recFile[i]);
    st.SaveConfig();
}

void cDocument::ReportSettingsRepair()
{
    // Without a window the notice waits for the next report that has one.
    if (!mainFrame)
        return;
    wxString bad;
    // Taken only once a window is known to exist; asking earlier would use up a notice that nobody
    // could be shown.
    if (!cXmlStore::TakeRepairNotice(&bad))
        return;
    mainFrame->ShowMessageText(
        "The settings file could not be read. It has been kept as\n" + bad +
            "\nand the settings have been reset to their defaults.",
        "Orvane");
}
