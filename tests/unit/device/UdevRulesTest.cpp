// The shipped udev rules must open every USB cutter the shipped driver definitions name;
// without a rule a user who is not root cannot open the device.
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/xml/xml.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// Siblings are walked by the loop and children by recursion, so a VendorID counts at whatever
// depth it stands. A null node, as below a leaf, ends the walk.
void CollectVendors(const wxXmlNode* node, std::set<long>* vendors)
{
    for (const wxXmlNode* n = node; n; n = n->GetNext()) {
        if (n->GetType() != wxXML_ELEMENT_NODE)
            continue;
        long id = 0;
        // The number is decimal and may have blanks around it; other text, zero and negative
        // values are left out.
        if (n->GetName() == "VendorID" && n->GetNodeContent().Trim().Trim(false).ToLong(&id, 10) && id > 0)
            vendors->insert(id);
        CollectVendors(n->GetChildren(), vendors);
    }
}

std::set<std::string> RuleVendors()
{
    std::set<std::string> ids;
    std::istringstream rules(testenv::ReadFile(std::string(ORVANE_SOURCE_DIR) + "/resources/linux/60-orvane-cutters.rules"));
    std::string line;
    const std::string key = "ATTR{idVendor}==\"";
    while (std::getline(rules, line)) {
        // A rule counts only when a single line holds both the usb match and the uaccess tag.
        if (line.empty() || line[0] == '#' || line.find("SUBSYSTEM==\"usb\"") == std::string::npos ||
            line.find("TAG+=\"uaccess\"") == std::string::npos)
            continue;
        std::size_t at = line.find(key);
        if (at != std::string::npos)
            ids.insert(line.substr(at + key.size(), 4));
    }
    return ids;
}

// The lookup compares text, so the rules must spell vendors in lower case with leading zeros: 2933
// becomes 0b75 and 2463 becomes 099f.
std::string Hex(long id)
{
    char buf[8];
    std::snprintf(buf, sizeof(buf), "%04lx", id & 0xFFFF);
    return buf;
}

TEST(UdevRules, CoverEveryShippedVendor)
{
    std::set<long> vendors = {2933, 2463};   // the vendors the USB link itself treats specially
    wxString folder = wxString(ORVANE_SOURCE_DIR) + "/resources/drivers";
    wxDir dir(folder);
    ASSERT_TRUE(dir.IsOpened());
    wxString name;
    for (bool more = dir.GetFirst(&name, "*.xml", wxDIR_FILES); more; more = dir.GetNext(&name)) {
        wxXmlDocument doc;
        // A file that does not parse stops the test, as its vendors would otherwise go unchecked.
        ASSERT_TRUE(doc.Load(folder + "/" + name)) << name;
        CollectVendors(doc.GetRoot(), &vendors);
    }
    std::set<std::string> rules = RuleVendors();
    for (long id : vendors)
        EXPECT_TRUE(rules.count(Hex(id)))
            << "add to resources/linux/60-orvane-cutters.rules: SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", "
               "ATTR{idVendor}==\""
            << Hex(id) << "\", TAG+=\"uaccess\"";
}

}
