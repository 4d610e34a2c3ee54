// The flight-mode notice: its resources, its texts, its colours and its life beside its owner.
#include "Flightmode.h"
#include "WindowTest.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Asked for by name, so the lookup does not depend on the user's language settings.
constexpr LANGID kEnglishUS = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The sixteen strings of one block of the string table in one language (empty when absent).
std::vector<std::wstring> StringBlock(UINT nBlock, LANGID lang)
{
    // A string table is stored in blocks of sixteen, numbered from 1: id 128 lies in block 128 /
    // 16 + 1 = 9, at place 128 % 16 = 0, and that block ends with id 143.
    std::vector<std::wstring> strings(16);
    HINSTANCE hInst = ::GetModuleHandleW(nullptr);
    HRSRC hRes = ::FindResourceExW(hInst, RT_STRING, MAKEINTRESOURCEW(nBlock), lang);
    // A vector without elements, not sixteen empty strings, so a caller can tell a missing
    // language from unused ids by the size.
    if (hRes == nullptr)
        return {};
    const WCHAR* p = static_cast<const WCHAR*>(::LockResource(::LoadResource(hInst, hRes)));
    for (std::wstring& s : strings) {
        // Strings in a block carry their length in front and have no terminator. "OK" is stored as
        // 2, O, K, and the pointer moves on by 3; an unused id is a single 0 and moves it by 1.
        s.assign(p + 1, *p);
        p += 1 + *p;
    }
    return strings;
}

TEST(FlightmodeResources, EveryLanguageHasTheFourStringsAndNoOther)
{
    struct Case { LANGID lang; const wchar_t* title; const wchar_t* ok; const wchar_t* text1; const wchar_t* text2; };
    const Case cases[] = {
        { 0x406, L"Flight Mode", L"OK",
          L"Du har startet din pc i Flight-tilstand.\nWifi, Bluetooth og 3G er alle slukket.",
          L"Du kan deaktivere profilen Fly ved at lukke dette vindue, trykke p\u00E5 Fn + F10 og v\u00E6lge ikonet for profilen Fly." },
        { 0x407, L"Flugprofil", L"OK",
          L"Sie haben Ihren Computer im Flugprofil gestartet.\nWLAN, Bluetooth und 3G sind deaktiviert.",
          L"Deaktivieren Sie das Flugprofil, indem Sie dieses Dialogfeld schlie\u00DFen und anschlie\u00DFend auf Fn+F10 dr\u00FCcken und das Symbol f\u00FCr das Flugprofil ausw\u00E4hlen." },
        { 0x409, L"Flight Mode", L"OK",
          L"You started your computer in Flight mode\nWifi, Bluetooth and 3G are all off.",
          L"Turn off Flight mode by closing this window then pressing Fn+F10 and selecting the Flight mode icon." },
        { 0x40B, L"Lentokonetila", L"OK",
          L"Olet k\u00E4ynnist\u00E4nyt tietokoneen lentokonetilassa\nWifi-, Bluetooth- ja 3G-yhteydet eiv\u00E4t ole k\u00E4yt\u00F6ss\u00E4.",
          L"Voit poistaa lentokonetilan k\u00E4yt\u00F6st\u00E4 sulkemalla t\u00E4m\u00E4n ikkunan ja painamalla sitten n\u00E4pp\u00E4inyhdistelm\u00E4\u00E4 Fn+F10 ja valitsemalla Lentokonetila-kuvakkeen." },
        { 0x40C, L"Mode Avion", L"OK",
          L"Votre ordinateur a \u00E9t\u00E9 d\u00E9marr\u00E9 en mode Avion.\nLes connexions WiFi, Bluetooth et 3G sont d\u00E9sactiv\u00E9es.",
          L"Pour d\u00E9sactiver le mode Avion, refermez cette fen\u00EAtre, appuyez sur Fn+F10, puis s\u00E9lectionnez l'ic\u00F4ne du mode Avion." },
        { 0x410, L"Modalit\u00E0 Aereo", L"OK",
          L"Il computer \u00E8 stato avviato in modalit\u00E0 Aereo\nWifi, Bluetooth e 3G sono disattivati.",
          L"Disattivare la modalit\u00E0 Aereo chiudendo questa finestra e quindi premendo Fn+F10 e selezionando l'icona della modalit\u00E0 Aereo." },
        { 0x414, L"Flymodus", L"OK",
          L"Du startet datamaskinen i Flymodus\nWifi, Bluetooth og 3G er sl\u00E5tt av.",
          L"Sl\u00E5 av Flymodus ved \u00E5 trykke p\u00E5 Fn+F10 for \u00E5 lukke dette vinduet og velge ikonet for Flymodus." },
        { 0x41D, L"Offline-l\u00E4ge", L"OK",
          L"Du har startat datorn i offline-l\u00E4ge\nWifi, Bluetooth och 3G \u00E4r avst\u00E4ngt.",
          L"St\u00E4ng av offline-l\u00E4get genom att st\u00E4nga det h\u00E4r f\u00F6nstret och sedan trycka p\u00E5 Fn+F10 och v\u00E4lja offline-ikonen." },
        { 0x809, L"Flight Mode", L"OK",
          L"You started your computer in Flight mode\nWifi, Bluetooth and 3G are all off.",
          L"Turn off Flight mode by closing this window then pressing Fn+F10 and selecting the Flight mode icon." },
        { 0xC0A, L"Modo vuelo", L"Aceptar",
          L"Ha iniciado su ordenador en modo vuelo.\nWifi, Bluetooth y 3G est\u00E1n desactivados.",
          L"Para desactivar el modo vuelo cierre esta ventana, pulse Fn+F10 y seleccione el icono de modo vuelo." },
    };
    const std::vector<std::wstring> english = StringBlock(IDS_FLIGHTMODE_TEXT1 / 16 + 1, kEnglishUS);
    for (const Case& c : cases) {
        std::vector<std::wstring> block = StringBlock(IDS_FLIGHTMODE_TEXT1 / 16 + 1, c.lang);
        ASSERT_EQ(block.size(), 16u) << "language 0x" << std::hex << c.lang;
        for (UINT id = 128; id < 144; ++id) {
            bool ours = id >= IDS_FLIGHTMODE_TEXT1 && id <= IDS_FLIGHTMODE_OK;
            EXPECT_EQ(block[id % 16].empty(), !ours) << "language 0x" << std::hex << c.lang << ", id " << std::dec << id;
        }
        EXPECT_EQ(block[IDS_FLIGHTMODE_TITLE % 16], c.title);
        EXPECT_EQ(block[IDS_FLIGHTMODE_OK % 16], c.ok);
        EXPECT_EQ(block[IDS_FLIGHTMODE_TEXT1 % 16], c.text1) << "language 0x" << std::hex << c.lang;
        EXPECT_EQ(block[IDS_FLIGHTMODE_TEXT2 % 16], c.text2) << "language 0x" << std::hex << c.lang;
        // The first text is two lines.
        const std::wstring& text1 = block[IDS_FLIGHTMODE_TEXT1 % 16];
        EXPECT_EQ(std::count(text1.begin(), text1.end(), L'\n'), 1) << "language 0x" << std::hex << c.lang;
        if (c.lang == 0x809) {
            EXPECT_EQ(block, english);
        }
    }
}

// Reads the extended dialog template field by field.
class TemplateReader
{
public:
    // The start is kept for AlignDword. The reader knows no end, so the calls must follow the
    // layout of the resource exactly: one field too many or too few shifts whatever is read after
    // it.
    explicit TemplateReader(const BYTE* p) : m_p(p), m_start(p) {}
    // Copied with memcpy because a field may lie at an address that does not suit its size.
    WORD Word() { WORD w; memcpy(&w, m_p, 2); m_p += 2; return w; }
    DWORD Dword() { DWORD d; memcpy(&d, m_p, 4); m_p += 4; return d; }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() { return *m_p++; }
    // A string, or an ordinal written as "#n".
    std::wstring SzOrOrd()
    {
        // The first word decides. 0 is an empty string, 0xFFFF announces an ordinal in the next
        // word, and other values are the first character of a text ended by 0. The words 0xFFFF,
        // 303 give "#303".
        WORD first = Word();
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(Word());
        std::wstring s;
        for (WORD c = first; c != 0; c = Word())
            s += static_cast<wchar_t>(c);
        return s;
    }
    // A window class, by name in lower case: an ordinal names one of the predefined classes.
    std::wstring ClassName()
    {
        // Lower case makes the result the same whether the template names the class or uses its
        // ordinal.
        std::wstring s = SzOrOrd();
        if (s == L"#128")
            return L"button";
        if (s == L"#130")
            return L"static";
        for (wchar_t& c : s)
            c = static_cast<wchar_t>(towlower(c));
        return s;
    }
    // Counts from the start of the template, not from address zero: at offset 70 it moves on to
    // 72, at 72 it stays.
    void AlignDword() { while ((m_p - m_start) % 4 != 0) ++m_p; }
    void Skip(size_t n) { m_p += n; }
private:
    const BYTE* m_p;
    const BYTE* m_start;
};

TEST(FlightmodeResources, TemplatePictureAndIcon)
{
    HINSTANCE hInst = ::GetModuleHandleW(nullptr);
    HRSRC hRes = ::FindResourceExW(hInst, RT_DIALOG, MAKEINTRESOURCEW(IDD_FLIGHTMODE), kEnglishUS);
    ASSERT_NE(hRes, nullptr);
    TemplateReader r(static_cast<const BYTE*>(::LockResource(::LoadResource(hInst, hRes))));
    // An older template begins with its style instead, so these two words tell the forms apart.
    EXPECT_EQ(r.Word(), 1);        // extended form
    EXPECT_EQ(r.Word(), 0xFFFF);
    r.Dword();                     // help id
    EXPECT_EQ(r.Dword(), 0u);      // extended style
    EXPECT_EQ(r.Dword(), 0x80C808C8u);
    WORD nItems = r.Word();
    // The loop below reads as many controls as its table has, so another number must stop the test
    // here.
    ASSERT_EQ(nItems, 5);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 266);
    EXPECT_EQ(r.Short(), 94);
    EXPECT_EQ(r.SzOrOrd(), L"");   // menu
    EXPECT_EQ(r.SzOrOrd(), L"");   // class
    EXPECT_EQ(r.SzOrOrd(), L"Dialog");
    // The font follows the title: size, weight, italic flag, character set and face name.
    EXPECT_EQ(r.Word(), 8);
    EXPECT_EQ(r.Word(), 400);
    EXPECT_EQ(r.Byte(), 0);
    EXPECT_EQ(r.Byte(), 1);
    EXPECT_EQ(r.SzOrOrd(), L"MS Shell Dlg");

    // Listed in the order in which the template stores the controls, because the reader cannot go
    // back.
    struct Item { DWORD id; const wchar_t* cls; DWORD style; short x, y, cx, cy; const wchar_t* text; };
    const Item items[] = {
        { IDOK, L"button", 0x50010001, 201, 77, 50, 14, L"OK" },
        { 0xFFFFFFFF, L"static", 0x50000006, 0, 0, 266, 74, L"" },
        { IDC_FLIGHTMODE_PICTURE, L"static", 0x5000000E, 15, 0, 67, 62, L"#303" },
        { IDC_FLIGHTMODE_TEXT1, L"static", 0x50020000, 95, 9, 162, 27, L"Static" },
        { IDC_FLIGHTMODE_TEXT2, L"static", 0x50020000, 95, 37, 158, 31, L"Static" },
    };
    for (const Item& item : items) {
        // Control entries begin on a DWORD boundary, while the strings before them may end between
        // two.
        r.AlignDword();
        r.Dword();   // help id
        EXPECT_EQ(r.Dword(), 0u);
        EXPECT_EQ(r.Dword(), item.style) << "control " << item.id;
        EXPECT_EQ(r.Short(), item.x);
        EXPECT_EQ(r.Short(), item.y);
        EXPECT_EQ(r.Short(), item.cx);
        EXPECT_EQ(r.Short(), item.cy);
        EXPECT_EQ(r.Dword(), item.id);
        EXPECT_EQ(r.ClassName(), item.cls) << "control " << item.id;
        EXPECT_EQ(r.SzOrOrd(), item.text) << "control " << item.id;
        // The last word of an entry is the length of its creation data. Word() runs before Skip,
        // so the skip begins behind that word.
        r.Skip(r.Word());
    }

    // LR_CREATEDIBSECTION keeps the depth stored in the resource; otherwise the bitmap would be
    // converted for the screen and the check for 24 bits would measure the display.
    HBITMAP hBitmap = static_cast<HBITMAP>(::LoadImageW(hInst, MAKEINTRESOURCEW(IDB_FLIGHTMODE), IMAGE_BITMAP, 0, 0,
                                                        LR_CREATEDIBSECTION));
    ASSERT_NE(hBitmap, nullptr);
    BITMAP bm = {};
    ::GetObjectW(hBitmap, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 100);
    EXPECT_EQ(bm.bmHeight, 100);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    ::DeleteObject(hBitmap);

    // One 16 x 16 image of 24 bits in the icon group.
    HRSRC hIconGroup = ::FindResourceW(hInst, MAKEINTRESOURCEW(IDI_FLIGHTMODE), RT_GROUP_ICON);
    ASSERT_NE(hIconGroup, nullptr);
    TemplateReader icon(static_cast<const BYTE*>(::LockResource(::LoadResource(hInst, hIconGroup))));
    icon.Word();
    EXPECT_EQ(icon.Word(), 1);   // icons
    EXPECT_EQ(icon.Word(), 1);   // images
    EXPECT_EQ(icon.Byte(), 16);
    EXPECT_EQ(icon.Byte(), 16);
    // Passes over the colour count, a reserved byte and the planes, 1 + 1 + 2 bytes, to reach the
    // bits per pixel.
    icon.Skip(4);
    EXPECT_EQ(icon.Word(), 24);
}

// An owner for the notice, as the main window is.
class FlightmodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A popup without size, off the screen and not shown: it can own the notice without being
        // seen.
        m_hWndOwner = ::CreateWindowExW(0, L"STATIC", L"Notice owner", WS_POPUP, -100, -100, 0, 0, nullptr, nullptr,
                                        nullptr, nullptr);
        ASSERT_NE(m_hWndOwner, nullptr);
        ASSERT_TRUE(m_owner.Attach(m_hWndOwner));
    }
    void TearDown() override
    {
        // Attach does not subclass, so m_owner still holds the handle after a test has destroyed
        // the window. Detaching first leaves the CWnd nothing to destroy, and IsWindow covers the
        // test in which the owner is gone already.
        m_owner.Detach();
        if (::IsWindow(m_hWndOwner))
            ::DestroyWindow(m_hWndOwner);
    }
    HWND m_hWndOwner = nullptr;
    CWnd m_owner;
};

// Reads up to 511 characters; a longer text would come back cut.
std::wstring TextOf(HWND hWnd)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(hWnd, text, 512);
    return text;
}

TEST_F(FlightmodeTest, CreatedHiddenWithTheTextsTheIconAndItsOwner)
{
    CFlightmode notice;
    // Checked before Create, so the icon has to be loaded by the constructor.
    ASSERT_NE(notice.m_hIcon, nullptr);
    ASSERT_TRUE(notice.Create(IDD_FLIGHTMODE, &m_owner));
    // Gives messages posted during creation time to arrive, so that a delayed show would be seen
    // by the next check.
    unit::Pump(unit::Ms(50));
    HWND hWnd = notice.m_hWnd;
    EXPECT_FALSE(::IsWindowVisible(hWnd));
    EXPECT_EQ(::GetWindow(hWnd, GW_OWNER), m_hWndOwner);
    // The test program's language is English (United States).
    EXPECT_EQ(TextOf(hWnd), L"Flight Mode");
    EXPECT_EQ(TextOf(::GetDlgItem(hWnd, IDC_FLIGHTMODE_TEXT1)),
              L"You started your computer in Flight mode\nWifi, Bluetooth and 3G are all off.");
    EXPECT_EQ(TextOf(::GetDlgItem(hWnd, IDC_FLIGHTMODE_TEXT2)),
              L"Turn off Flight mode by closing this window then pressing Fn+F10 and selecting the Flight mode icon.");
    EXPECT_EQ(TextOf(::GetDlgItem(hWnd, IDOK)), L"OK");
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(hWnd, WM_GETICON, ICON_SMALL, 0)), notice.m_hIcon);
    // The notice sets a small icon and no big one.
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(hWnd, WM_GETICON, ICON_BIG, 0)), nullptr);
}

// A control whose own object answers the colour request that its parent receives.
class CAnsweringControl : public CWnd
{
public:
    HBRUSH m_hbr = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    // MFC offers a control's colour request to the control's own object before the parent handles
    // it. TRUE ends the matter with *pResult as the answer; FALSE sends other messages on their
    // usual way.
    BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* pResult) override
    {
        if (message != WM_CTLCOLORBTN)
            return FALSE;
        *pResult = reinterpret_cast<LRESULT>(m_hbr);
        return TRUE;
    }
};

TEST_F(FlightmodeTest, StaticControlsGetBlackOnTheWhiteBrushAndTheRestKeepTheirs)
{
    CFlightmode notice;
    ASSERT_TRUE(notice.Create(IDD_FLIGHTMODE, &m_owner));
    HWND hWnd = notice.m_hWnd;
    HDC hdc = ::CreateCompatibleDC(nullptr);
    // Sends the request as a control about to paint would, and returns the brush. The odd colours
    // are set anew before each request, so black on white afterwards must come from the handler
    // and not from the DC's defaults or the request before.
    auto request = [&](UINT message, HWND hWndControl) {
        ::SetTextColor(hdc, RGB(1, 2, 3));
        ::SetBkColor(hdc, RGB(4, 5, 6));
        return reinterpret_cast<HBRUSH>(::SendMessageW(hWnd, message, reinterpret_cast<WPARAM>(hdc),
                                                       reinterpret_cast<LPARAM>(hWndControl)));
    };
    HBRUSH hbrWhite = notice.m_brush;
    ASSERT_NE(hbrWhite, nullptr);
    LOGBRUSH lb = {};
    ::GetObjectW(hbrWhite, sizeof(lb), &lb);
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));

    for (int id : { IDC_FLIGHTMODE_TEXT1, IDC_FLIGHTMODE_TEXT2, IDC_FLIGHTMODE_PICTURE, IDC_STATIC }) {
        EXPECT_EQ(request(WM_CTLCOLORSTATIC, ::GetDlgItem(hWnd, id)), hbrWhite) << "control " << id;
        EXPECT_EQ(::GetTextColor(hdc), RGB(0, 0, 0));
        EXPECT_EQ(::GetBkColor(hdc), RGB(255, 255, 255));
    }
    // The dialog's background and the button: the platform's brush and colours, untouched.
    HBRUSH hbrDialog = request(WM_CTLCOLORDLG, hWnd);
    EXPECT_NE(hbrDialog, nullptr);
    EXPECT_NE(hbrDialog, hbrWhite);
    // Compared with white alone, because the platform may put its own background colour into the
    // DC.
    EXPECT_NE(::GetBkColor(hdc), RGB(255, 255, 255));
    HBRUSH hbrButton = request(WM_CTLCOLORBTN, ::GetDlgItem(hWnd, IDOK));
    EXPECT_NE(hbrButton, nullptr);
    EXPECT_NE(hbrButton, hbrWhite);

    // A button with an object of its own answers for itself, before the default processing.
    CAnsweringControl button;
    // Subclassing ties the handle to this object, which is how MFC finds it when the dialog
    // receives the request.
    ASSERT_TRUE(button.SubclassWindow(::GetDlgItem(hWnd, IDOK)));
    EXPECT_EQ(request(WM_CTLCOLORBTN, button.m_hWnd), button.m_hbr);
    ::DeleteDC(hdc);
    // The button object goes out of scope before the notice. Destroying the dialog now detaches
    // it, so its destructor finds no window left.
    notice.DestroyWindow();
}

TEST_F(FlightmodeTest, GoesWithItsOwnerAndDeletesItsBrush)
{
    HGDIOBJ hBrush = nullptr;
    HWND hWnd = nullptr;
    {
        // The inner scope ends the notice's life before the test does, so that the brush can be
        // looked at on both sides of the destructor.
        CFlightmode notice;
        ASSERT_TRUE(notice.Create(IDD_FLIGHTMODE, &m_owner));
        hWnd = notice.m_hWnd;
        // The bare handle is copied out because the object holding it is gone when the last check
        // needs it.
        hBrush = notice.m_brush.GetSafeHandle();
        notice.ShowWindow(SW_SHOWNA);
        ::DestroyWindow(m_hWndOwner);   // the main window goes while the notice shows
        // Windows destroys owned windows together with their owner, and MFC then clears m_hWnd.
        // The brush belongs to the object, not to the window, so it must still exist here.
        EXPECT_FALSE(::IsWindow(hWnd));
        EXPECT_EQ(notice.m_hWnd, nullptr);
        EXPECT_EQ(::GetObjectType(hBrush), static_cast<DWORD>(OBJ_BRUSH));
    }
    // GetObjectType returns 0 for a handle that no longer names an object: the destructor has
    // deleted the brush.
    EXPECT_EQ(::GetObjectType(hBrush), 0u);

    // A notice whose window still exists takes it along.
    CFlightmode* pNotice = new CFlightmode;
    ASSERT_TRUE(pNotice->Create(IDD_FLIGHTMODE, nullptr));
    hWnd = pNotice->m_hWnd;
    // Here the window is still there when the object goes, the reverse of the case above, so the
    // destructor has to destroy it.
    delete pNotice;
    EXPECT_FALSE(::IsWindow(hWnd));
}

} // namespace
