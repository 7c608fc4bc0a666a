// Progress of a long operation (imports, the ".ov" reader and writer, the cut job) in a modal
// dialog over the main frame. Silent while the document is busy, so nothing shows before the
// frame exists or during exit.
#pragma once

#include <wx/string.h>
#include <cstdint>

class cDocument;

class cProgress {
public:
    // Dialog style words: application-modal, auto-hide, elapsed/estimated/remaining time, smooth
    // bar; the cancellable one adds the abort button.
    static constexpr long kStylePlain = 126;
    static constexpr long kStyleCancellable = 127;

    explicit cProgress(cDocument* doc) { Init(doc); }
    ~cProgress() { Destroy(); }
    cProgress(const cProgress&) = delete;
    cProgress& operator=(const cProgress&) = delete;

    void Init(cDocument* doc);
    bool Start(const wxString& title, const wxString& message, int32_t maximum);
    void StartCancellable(const wxString& title, const wxString& message, int32_t maximum);
    void Update(int32_t value);
    // True when the user pressed the abort button of a cancellable dialog.
    bool UpdateCheckCancel(int32_t value);
    void Pulse();
    bool End();
    void Destroy();

    bool HasDialog() const { return dialog; }
    int32_t GetMaximum() const { return maximum; }

private:
    bool Silent() const;
    void Open(const wxString& title, const wxString& message, int32_t max, bool cancellable);
    int32_t Clamp(int32_t value) const;
    void RunEventLoopOnce();

    cDocument* document = nullptr;
    bool dialog = false;                  // the frame holds the window itself
    bool cancellable = false;
    int32_t maximum = 0;
};
