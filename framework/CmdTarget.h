// CCmdTarget and the message maps: one table of entries per class, searched from the class
// itself to its bases. Each entry carries a small thunk that unpacks wParam and lParam into the
// handler's own form, so handlers keep the forms the framework is known for.
#pragma once
#include "Object.h"
#include "Types.h"
#include "DC.h"
#include <new>

class CCmdTarget;

using AFX_THUNK = LRESULT (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage;   // window message; WM_COMMAND for commands and control notifications
    UINT nCode;      // notification code of a WM_COMMAND entry (0 for a menu command or BN_CLICKED)
    UINT nID;        // first control or command id of a WM_COMMAND entry
    UINT nLastID;    // last id of the range
    AFX_THUNK pfn;   // NULL ends the table
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject
{
public:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Finds the entry for a message (or for a WM_COMMAND id and code) in this object's maps.
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID);
    // Runs the handler of a command (WM_COMMAND with this id and code); FALSE when none exists.
    virtual BOOL OnCmdMsg(UINT nID, UINT nCode, WPARAM wParam, LPARAM lParam);
};

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        using ThisClass [[maybe_unused]] = theClass; \
        using TheBaseClass = baseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
            { 0, 0, 0, 0, nullptr } \
        }; \
        static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] }; \
        return &messageMap; \
    }

// A thunk for ThisClass: the statements see pThis, wParam and lParam.
#define AFX_MSG_THUNK(...) \
    [](CCmdTarget* _pTarget, WPARAM wParam, LPARAM lParam) -> LRESULT { \
        ThisClass* pThis = static_cast<ThisClass*>(_pTarget); (void)pThis; (void)wParam; (void)lParam; \
        __VA_ARGS__ }

#define ON_MESSAGE(message, memberFxn) \
    { message, 0, 0, 0, AFX_MSG_THUNK(return pThis->memberFxn(wParam, lParam);) },
#define ON_COMMAND(id, memberFxn) \
    { WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), AFX_MSG_THUNK(pThis->memberFxn(); return 0;) },
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    { WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), AFX_MSG_THUNK(pThis->memberFxn(); return 0;) },
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)

#define ON_WM_CREATE() \
    { WM_CREATE, 0, 0, 0, AFX_MSG_THUNK(return pThis->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));) },
#define ON_WM_TIMER() \
    { WM_TIMER, 0, 0, 0, AFX_MSG_THUNK(pThis->OnTimer(static_cast<UINT_PTR>(wParam)); return 0;) },
#define ON_WM_CLOSE() \
    { WM_CLOSE, 0, 0, 0, AFX_MSG_THUNK(pThis->OnClose(); return 0;) },
#define ON_WM_DESTROY() \
    { WM_DESTROY, 0, 0, 0, AFX_MSG_THUNK(pThis->OnDestroy(); return 0;) },
#define ON_WM_QUERYENDSESSION() \
    { WM_QUERYENDSESSION, 0, 0, 0, AFX_MSG_THUNK(return static_cast<LRESULT>(pThis->OnQueryEndSession());) },
#define ON_WM_PAINT() \
    { WM_PAINT, 0, 0, 0, AFX_MSG_THUNK(pThis->OnPaint(); return 0;) },
#define ON_WM_WINDOWPOSCHANGING() \
    { WM_WINDOWPOSCHANGING, 0, 0, 0, AFX_MSG_THUNK(pThis->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); return 0;) },
#define ON_WM_QUERYDRAGICON() \
    { WM_QUERYDRAGICON, 0, 0, 0, AFX_MSG_THUNK(return reinterpret_cast<LRESULT>(pThis->OnQueryDragIcon());) },

// Mouse messages: the point is in client coordinates, packed as signed 16-bit values.
#define AFX_MSG_POINT CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))
#define ON_WM_MOUSEMOVE() \
    { WM_MOUSEMOVE, 0, 0, 0, AFX_MSG_THUNK(pThis->OnMouseMove(static_cast<UINT>(wParam), AFX_MSG_POINT); return 0;) },
#define ON_WM_LBUTTONDOWN() \
    { WM_LBUTTONDOWN, 0, 0, 0, AFX_MSG_THUNK(pThis->OnLButtonDown(static_cast<UINT>(wParam), AFX_MSG_POINT); return 0;) },
#define ON_WM_LBUTTONUP() \
    { WM_LBUTTONUP, 0, 0, 0, AFX_MSG_THUNK(pThis->OnLButtonUp(static_cast<UINT>(wParam), AFX_MSG_POINT); return 0;) },
#define ON_WM_ERASEBKGND() \
    { WM_ERASEBKGND, 0, 0, 0, AFX_MSG_THUNK(CDC dc(reinterpret_cast<HDC>(wParam)); return static_cast<LRESULT>(pThis->OnEraseBkgnd(&dc));) },

// The seven control-colour requests share one handler, HBRUSH OnCtlColor(CDC*, CWnd*, UINT),
// whose last argument is the CTLCOLOR_ type (the request's distance from WM_CTLCOLORMSGBOX).
#define AFX_CTLCOLOR_ENTRY(message) \
    { message, 0, 0, 0, AFX_MSG_THUNK(CDC dc(reinterpret_cast<HDC>(wParam)); \
        return reinterpret_cast<LRESULT>(pThis->OnCtlColor(&dc, CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), \
                                                          (message) - WM_CTLCOLORMSGBOX));) },
#define ON_WM_CTLCOLOR() \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX) AFX_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT) AFX_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX) \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORBTN) AFX_CTLCOLOR_ENTRY(WM_CTLCOLORDLG) AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR) \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC)
