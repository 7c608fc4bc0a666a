#include "window/MenuModel.h"

namespace orvane {

wxString MenuLabelText(const wxString& name)
{
    wxString out;
    out.reserve(name.length());
    for (wxUniChar c : name) {
        if (c == '&')
            out += "&&";
        else if (c < 0x20 || c == 0x7f)
            out += ' ';
        else
            out += c;
    }
    return out;
}

bool NameContains(const wxString& name, const wxString& text)
{
    return name.Lower().Find(text.Lower()) != wxNOT_FOUND;
}

std::vector<MenuSpec> BuildMenuModel(const MenuInputs& in, const std::function<wxString(long)>& text)
{
    std::vector<MenuSpec> bar;
    auto item = [&](int id, long t) { return MenuItemSpec{id, text(t)}; };
    auto containsAny = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (NameContains(in.plotterName, n))
                return true;
        return false;
    };

    MenuSpec file{text(55), {item(10002, 14), item(10003, 15), item(10004, 30), item(10010, 16), {}, item(10011, 17)}};
    static const int recentIds[5] = {10012, 1402, 1403, 1404, 1405};
    if (in.recentFiles[0].length() >= 2) {
        file.items.push_back({});
        for (int i = 0; i < 5; ++i)
            if (in.recentFiles[i].length() >= 2)
                file.items.push_back({recentIds[i], wxString::Format("%d ", i + 1) + MenuLabelText(in.recentFiles[i])});
    }
    bar.push_back(file);

    bar.push_back({text(56), {item(1411, 20), item(1412, 21), item(1413, 22)}});

    // The contour cut on three marks found with the laser, and the laser calibration, for every
    // cutter: a laser pointer the definition cannot switch is switched on at the cutter.
    MenuSpec cut{text(57), {item(1416, 23), item(1419, 415), item(1420, 59)}};
    // One Roland entry, even for a name that both Roland tests find.
    if (containsAny({"GX-24", "CX-12", "CX-24"}) || containsAny({"GX-300", "GX-400", "GX-500"}))
        cut.items.push_back({1421, "Roland Contour cut"});
    if (containsAny({"CE3000", "FC7000", "CE5000", "FC8000"}))
        cut.items.push_back({1422, "Graphtec Contour cut"});
    if (containsAny({"GCC"}))
        cut.items.push_back({1423, "GCC Contour cut"});
    if (containsAny({"Summa"}))
        cut.items.push_back({1424, "Summa Contour cut"});
    // The contour cut that starts the cutter's own mark search, for every brand that has one.
    if (in.sagaContourCut && in.sagaContourCut())
        cut.items.push_back({1425, MenuLabelText(in.manufacturer) + " ARMS Contour cut"});
    else if (in.kaxingContourCut && in.kaxingContourCut())
        cut.items.push_back({1425, "Kaxing Contour cut"});
    else if (in.brandMarkReading && in.brandMarkReading())
        cut.items.push_back({1425, MenuLabelText(in.manufacturer) + " Contour cut"});
    cut.items.push_back(item(1426, 27));
    bar.push_back(cut);

    MenuSpec settings{text(58), {item(10007, 31)}};
#ifdef __WXOSX__
    // The toolkit moves its stock preferences item into the application menu there; elsewhere it
    // would stand beside the first item as a second "Preferences".
    settings.items.push_back({5022, wxString()});
#endif
    for (auto [id, t] : {std::pair{10074, 1L}, std::pair{10075, 8L}, std::pair{10076, 11L}, std::pair{10073, 32L}})
        settings.items.push_back(item(id, t));
    bar.push_back(settings);
    bar.push_back({text(60), {item(10008, 39), {5014, wxString()}}});
    return bar;
}

wxString AnyCasePattern(const wxString& ending)
{
    wxString pattern = "*.";
    for (wxUniChar c : ending) {
        const wxString lower = wxString(c).Lower(), upper = wxString(c).Upper();
        pattern += lower == upper ? lower : "[" + lower + upper + "]";
    }
    return pattern;
}

wxString OpenFileWildcard()
{
    // The file chooser compares patterns with case; endings are the same in any case.
    auto patterns = [](std::initializer_list<const char*> endings) {
        wxString p;
        for (const char* e : endings)
            p += (p.empty() ? "" : ";") + AnyCasePattern(e);
        return p;
    };
    return "All supported formats|" +
           patterns({"ov", "eps", "ps", "epsf", "epi", "epsi", "ai", "plt", "hpgl", "dmpl", "dxf", "pdf", "svg"}) +
           "|Orvane (.ov)|" + patterns({"ov"}) +
           "|Adobe Illustrator (.ai)|" + patterns({"ai"}) +
           "|EPS (.eps)|" + patterns({"eps", "ps", "epsf", "epi", "epsi"}) +
           "|SVG (.svg)|" + patterns({"svg"}) +
           "|DXF (.dxf)|" + patterns({"dxf"}) +
           "|HPGL (.plt)|" + patterns({"plt", "hpgl", "dmpl"});
}

}  // namespace orvane
