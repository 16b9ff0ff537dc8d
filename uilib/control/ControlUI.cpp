#include "control/ControlUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "render/ColorAdjustment.h"
#include "render/RenderClip.h"
#include "render/RenderEngine.h"
#include "skin/LangManagerUI.h"
#include "skin/ResourceManager.h"

#include <cwchar>

namespace SkinUI {

namespace {

// Styles may name other styles; a cycle among them (a style whose list names itself) would recurse
// forever, so expansion stops at this depth and the value is then taken literally.
constexpr int kMaxStyleDepth = 16;
int g_nStyleDepth = 0;

class CStyleDepthGuard {
public:
    CStyleDepthGuard() { ++g_nStyleDepth; }
    ~CStyleDepthGuard() { --g_nStyleDepth; }
    CStyleDepthGuard(const CStyleDepthGuard&) = delete;
    CStyleDepthGuard& operator=(const CStyleDepthGuard&) = delete;
};

struct TNamedValue {
    LPCTSTR pstrName;
    int nValue;
};

const TNamedValue kCursors[] = {
    {L"arrow", 32512},  {L"ibeam", 32513},   {L"wait", 32514},     {L"cross", 32515},    {L"uparrow", 32516},
    {L"size", 32640},   {L"icon", 32641},    {L"sizenwse", 32642}, {L"sizenesw", 32643}, {L"sizewe", 32644},
    {L"sizens", 32645}, {L"sizeall", 32646}, {L"no", 32648},       {L"hand", 32649},
};

const TNamedValue kAnimations[] = {
    {L"null", ANIM_NULL},
    {L"vertical", ANIM_VERTICAL},
    {L"horizontal", ANIM_HORIZONTAL},
    {L"scalevertical", ANIM_SCALEVERTICAL},
    {L"scalehorizontal", ANIM_SCALEHORIZONTAL},
    {L"scalesize", ANIM_SCALESIZE},
    {L"alpha", ANIM_ALPHA},
};

// In the order of the script hook slots.
const LPCTSTR kScriptHookNames[] = {
    L"OnInit",           L"OnEvent",        L"OnNotify",       L"OnDestroy",          L"OnSize",
    L"OnPaint",          L"OnPaintBkColor", L"OnPaintBkImage", L"OnPaintStatusImage", L"OnPaintForeColor",
    L"OnPaintForeImage", L"OnPaintText",    L"OnPaintBorder",
};

// The value of the name in the table (compared ignoring case), or -1.
template <size_t N>
int LookUp(const TNamedValue (&table)[N], LPCTSTR pstrName)
{
    for (const TNamedValue& entry : table) {
        if (_wcsicmp(entry.pstrName, pstrName) == 0) return entry.nValue;
    }
    return -1;
}

// Reads up to four decimal fractions, each followed by one separator of any kind; missing ones stay 0.
TPercentInfo ParsePercents(LPCTSTR pstrValue)
{
    double values[4] = {};
    LPCTSTR p = pstrValue;
    for (double& value : values) {
        LPTSTR pEnd = nullptr;
        value = wcstod(p, &pEnd);
        if (*pEnd == L'\0') break;
        p = pEnd + 1;
    }
    TPercentInfo info;
    info.left = values[0];
    info.top = values[1];
    info.right = values[2];
    info.bottom = values[3];
    return info;
}

}  // namespace

CControlUI::CControlUI() : CUIAnimation(this), m_mCustomAttrHash(83) {}

CControlUI::~CControlUI()
{
    if (OnDestroy) OnDestroy(this);
    RemoveAllCustomAttribute();
    if (m_pManager != nullptr) m_pManager->ReapObjects(this);
}

CControlUI* CControlUI::CreateControl()
{
    return new CControlUI;
}

CSkinString CControlUI::GetName() const
{
    return m_sName;
}

void CControlUI::SetName(LPCTSTR pstrName)
{
    m_sName = pstrName;
}

LPCTSTR CControlUI::GetClass() const
{
    return L"ControlUI";
}

LPVOID CControlUI::GetInterface(LPCTSTR pstrName)
{
    return IsAttributeName(pstrName, L"Control") ? this : nullptr;
}

UINT CControlUI::GetControlFlags() const
{
    return 0;
}

bool CControlUI::Activate()
{
    return IsVisible() && IsEnabled();
}

CPaintManagerUI* CControlUI::GetManager() const
{
    return m_pManager != nullptr ? m_pManager->AsPaintManager() : nullptr;
}

CControlHost* CControlUI::GetHost() const
{
    return m_pManager;
}

void CControlUI::SetManager(CControlHost* pManager, CControlUI* pParent, bool bInit)
{
    m_pManager = pManager;
    m_pParent = pParent;
    if (bInit && m_pParent != nullptr) Init();
}

CControlUI* CControlUI::GetParent() const
{
    return m_pParent;
}

CSkinString CControlUI::GetText() const
{
    return GetLangText(&CLangPackageUI::GetText, m_sText);
}

CSkinString CControlUI::GetLangText(LPCTSTR (CLangPackageUI::*pLookup)(int) const, LPCTSTR pstrOwn) const
{
    if (m_bResourceText) return CResourceManager::GetInstance()->GetText(pstrOwn, nullptr);
    const CLangPackageUI* const pPackage = m_iResourceID > 0 ? GetLangPackage() : nullptr;
    if (pPackage != nullptr) {
        const LPCTSTR pstrText = (pPackage->*pLookup)(m_iResourceID);
        if (pstrText[0] != L'\0') return pstrText;
    }
    return pstrOwn;
}

void CControlUI::SetText(LPCTSTR pstrText)
{
    if (m_sText == pstrText) return;
    m_sText = pstrText;
    m_sText.Replace(L"{\\n}", L"\n");
    Invalidate();
}

int CControlUI::GetTextN() const
{
    return ParseAttributeInt(GetText());
}

void CControlUI::SetTextN(int n)
{
    CSkinString sText;
    sText.Format(L"%d", n);
    SetText(sText);
}

void CControlUI::SetTextV(LPCTSTR pstrFormat, ...)
{
    CSkinString sText;
    va_list argList;
    va_start(argList, pstrFormat);
    const int nResult = sText.InnerFormat(pstrFormat, argList);
    va_end(argList);
    if (nResult >= 0) SetText(sText);
}

bool CControlUI::IsResourceText() const
{
    return m_bResourceText;
}

void CControlUI::SetResourceText(bool bResource)
{
    if (m_bResourceText == bResource) return;
    m_bResourceText = bResource;
    Invalidate();
}

int CControlUI::GetResourceID() const
{
    return m_iResourceID;
}

void CControlUI::SetResourceID(int iResourceID)
{
    if (m_iResourceID == iResourceID) return;
    m_iResourceID = iResourceID;
    Invalidate();
}

CLangPackageUI* CControlUI::GetLangPackage() const
{
    if (m_pManager == nullptr || m_sSkinFile.IsEmpty()) return nullptr;
    const CLangManagerUI* const pLangManager = m_pManager->GetLangManager();
    return pLangManager != nullptr ? pLangManager->GetPackage(m_sSkinFile) : nullptr;
}

void CControlUI::SetSkinFile(LPCTSTR pstrSkinFile)
{
    m_sSkinFile = pstrSkinFile;
}

CSkinString CControlUI::GetSkinFile() const
{
    return m_sSkinFile;
}

bool CControlUI::IsDragEnabled() const
{
    return m_bDragEnabled;
}

void CControlUI::SetDragEnable(bool bDrag)
{
    m_bDragEnabled = bDrag;
}

bool CControlUI::IsDropEnabled() const
{
    return m_bDropEnabled;
}

void CControlUI::SetDropEnable(bool bDrop)
{
    m_bDropEnabled = bDrop;
}

void CControlUI::SetGradient(LPCTSTR pStrImage)
{
    m_sGradient = pStrImage;
    Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR pStrImage)
{
    if (m_pManager != nullptr) m_pManager->RemoveImage(pStrImage);
    if (m_sBkImage == pStrImage) return;
    m_sBkImage = pStrImage;
    Invalidate();
}

RECT CControlUI::GetRelativePos() const
{
    if (m_pParent == nullptr) return RECT{};
    CSkinRect rc(m_rcItem);
    const RECT& rcParent = m_pParent->GetPos();
    rc.Offset(-rcParent.left, -rcParent.top);
    return rc;
}

RECT CControlUI::GetClientPos() const
{
    return m_rcItem;
}

const RECT& CControlUI::GetPos() const
{
    return m_rcItem;
}

void CControlUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    CSkinRect rcInvalidate(m_rcItem);
    if (::IsRectEmpty(&rcInvalidate)) rcInvalidate = rc;
    m_rcItem = rc;
    if (m_pManager == nullptr) return;
    if (!m_bSetPos) {
        m_bSetPos = true;
        if (OnSize) OnSize(this);
        m_bSetPos = false;
    }
    m_bUpdateNeeded = false;
    if (!bNeedInvalidate || !IsVisible()) return;
    rcInvalidate.Union(m_rcItem);
    for (const CControlUI* pParent = GetParent(); pParent != nullptr; pParent = pParent->GetParent()) {
        if (!pParent->IsVisible()) return;
        if (!rcInvalidate.IntersectRect(rcInvalidate, pParent->GetPos())) return;
    }
    m_pManager->Invalidate(rcInvalidate);
}

void CControlUI::Move(SIZE szOffset, bool)
{
    m_cXY.cx += szOffset.cx;
    m_cXY.cy += szOffset.cy;
    NeedParentUpdate();
}

bool CControlUI::CalcPos(CControlUI*, RECT&)
{
    return false;
}

int CControlUI::GetWidth() const
{
    return m_rcItem.right - m_rcItem.left;
}

int CControlUI::GetHeight() const
{
    return m_rcItem.bottom - m_rcItem.top;
}

int CControlUI::GetX() const
{
    return m_rcItem.left;
}

int CControlUI::GetY() const
{
    return m_rcItem.top;
}

RECT CControlUI::GetPadding() const
{
    return ScaleRect(m_rcPadding);
}

void CControlUI::SetPadding(RECT rcPadding)
{
    m_rcPadding = rcPadding;
    NeedParentUpdate();
}

SIZE CControlUI::GetFixedXY() const
{
    return ScaleSize(m_cXY);
}

void CControlUI::SetFixedXY(SIZE szXY)
{
    m_cXY = szXY;
    NeedParentUpdate();
}

int CControlUI::GetFixedWidth() const
{
    return ScaleValue(m_cxyFixed.cx);
}

void CControlUI::SetFixedWidth(int cx)
{
    if (cx < 0) return;
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const
{
    return ScaleValue(m_cxyFixed.cy);
}

void CControlUI::SetFixedHeight(int cy)
{
    if (cy < 0) return;
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}

int CControlUI::GetFixedWidthPercent() const
{
    return m_cxyFixedPercent.cx;
}

void CControlUI::SetFixedWidthPercent(int cx)
{
    if (static_cast<unsigned>(cx) > 100) return;
    m_cxyFixedPercent.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetFixedHeightPercent() const
{
    return m_cxyFixedPercent.cy;
}

void CControlUI::SetFixedHeightPercent(int cy)
{
    if (static_cast<unsigned>(cy) > 100) return;
    m_cxyFixedPercent.cy = cy;
    NeedParentUpdate();
}

int CControlUI::GetMinWidth() const
{
    return ScaleValue(m_cxyMin.cx);
}

void CControlUI::SetMinWidth(int cx)
{
    if (cx < 0 || m_cxyMin.cx == cx) return;
    m_cxyMin.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetMaxWidth() const
{
    return ScaleValue(m_cxyMax.cx);
}

void CControlUI::SetMaxWidth(int cx)
{
    if (cx < 0 || m_cxyMax.cx == cx) return;
    m_cxyMax.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetMinHeight() const
{
    return ScaleValue(m_cxyMin.cy);
}

void CControlUI::SetMinHeight(int cy)
{
    if (cy < 0 || m_cxyMin.cy == cy) return;
    m_cxyMin.cy = cy;
    NeedParentUpdate();
}

int CControlUI::GetMaxHeight() const
{
    return ScaleValue(m_cxyMax.cy);
}

void CControlUI::SetMaxHeight(int cy)
{
    if (cy < 0 || m_cxyMax.cy == cy) return;
    m_cxyMax.cy = cy;
    NeedParentUpdate();
}

TPercentInfo CControlUI::GetFloatPercent() const
{
    return m_piFloatPercent;
}

void CControlUI::SetFloatPercent(TPercentInfo piFloatPercent)
{
    m_piFloatPercent = piFloatPercent;
    NeedParentUpdate();
}

void CControlUI::SetFloatAlign(UINT uAlign)
{
    m_uFloatAlign = uAlign;
    NeedParentUpdate();
}

UINT CControlUI::GetFloatAlign() const
{
    return m_uFloatAlign;
}

void CControlUI::SetFloatPosition(POINT ptPosition)
{
    m_ptFloatPosition = ptPosition;
    NeedParentUpdate();
}

POINT CControlUI::GetFloatPosition() const
{
    return m_ptFloatPosition;
}

bool CControlUI::IsAutoCalcWidth() const
{
    return m_bAutoCalcWidth;
}

void CControlUI::SetAutoCalcWidth(bool bAutoCalcWidth)
{
    m_bAutoCalcWidth = bAutoCalcWidth;
}

bool CControlUI::IsAutoCalcHeight() const
{
    return m_bAutoCalcHeight;
}

void CControlUI::SetAutoCalcHeight(bool bAutoCalcHeight)
{
    m_bAutoCalcHeight = bAutoCalcHeight;
}

CSkinString CControlUI::GetToolTip() const
{
    return GetLangText(&CLangPackageUI::GetToolTip, m_sToolTip);
}

void CControlUI::SetToolTip(LPCTSTR pstrText)
{
    CSkinString sToolTip(pstrText);
    sToolTip.Replace(L"<n>", L"\r\n");
    m_sToolTip = sToolTip;
}

void CControlUI::SetToolTipWidth(int nWidth)
{
    m_nTooltipWidth = nWidth;
}

int CControlUI::GetToolTipWidth() const
{
    return ScaleValue(m_nTooltipWidth);
}

WORD CControlUI::GetCursor() const
{
    return m_wCursor;
}

void CControlUI::SetCursor(WORD wCursor)
{
    m_wCursor = wCursor;
    Invalidate();
}

TCHAR CControlUI::GetShortcut() const
{
    return m_chShortcut;
}

void CControlUI::SetShortcut(TCHAR ch)
{
    m_chShortcut = ch;
}

bool CControlUI::IsContextMenuUsed() const
{
    return m_bMenuUsed;
}

void CControlUI::SetContextMenuUsed(bool bMenuUsed)
{
    m_bMenuUsed = bMenuUsed;
}

CSkinString CControlUI::GetUserData() const
{
    return m_sUserData;
}

void CControlUI::SetUserData(LPCTSTR pstrText)
{
    m_sUserData = pstrText;
}

UINT_PTR CControlUI::GetTag() const
{
    return m_pTag;
}

void CControlUI::SetTag(UINT_PTR pTag)
{
    m_pTag = pTag;
}

bool CControlUI::IsVisible() const
{
    return m_bVisible && m_bInternVisible;
}

void CControlUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible) return;
    const bool bWasVisible = IsVisible();
    m_bVisible = bVisible;
    m_bFocused = false;
    if (!bVisible && m_pManager != nullptr && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
    if (IsVisible() == bWasVisible) return;
    NeedParentUpdate();
    if (m_pManager != nullptr)
        m_pManager->NotifyAccessibleEvent(bVisible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, this);
}

void CControlUI::SetInternVisible(bool bVisible)
{
    m_bInternVisible = bVisible;
    if (!bVisible && m_pManager != nullptr && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const
{
    return m_bEnabled;
}

void CControlUI::SetEnabled(bool bEnable)
{
    if (m_bEnabled == bEnable) return;
    m_bEnabled = bEnable;
    Invalidate();
}

bool CControlUI::IsMouseEnabled() const
{
    return m_bMouseEnabled;
}

void CControlUI::SetMouseEnabled(bool bEnable)
{
    m_bMouseEnabled = bEnable;
}

bool CControlUI::IsKeyboardEnabled() const
{
    return m_bKeyboardEnabled;
}

void CControlUI::SetKeyboardEnabled(bool bEnable)
{
    m_bKeyboardEnabled = bEnable;
}

bool CControlUI::IsTabStop() const
{
    return m_bTabStop;
}

void CControlUI::SetTabStop(bool bTabStop)
{
    m_bTabStop = bTabStop;
}

bool CControlUI::IsDefaultButton() const
{
    return m_bDefaultButton;
}

void CControlUI::SetDefaultButton(bool bDefault)
{
    m_bDefaultButton = bDefault;
}

bool CControlUI::IsCancelButton() const
{
    return m_bCancelButton;
}

void CControlUI::SetCancelButton(bool bCancel)
{
    m_bCancelButton = bCancel;
}

bool CControlUI::HasFocusedLook() const
{
    return false;
}

bool CControlUI::IsFocused() const
{
    return m_bFocused;
}

void CControlUI::SetFocus()
{
    if (m_pManager != nullptr) m_pManager->SetFocus(this);
}

bool CControlUI::IsFloat() const
{
    return m_bFloat;
}

void CControlUI::SetFloat(bool bFloat)
{
    if (m_bFloat == bFloat) return;
    m_bFloat = bFloat;
    NeedParentUpdate();
}

bool CControlUI::IsHot() const
{
    return m_bHot;
}

void CControlUI::SetHot(bool bHot)
{
    m_bHot = bHot;
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    if ((uFlags & FIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
    if ((uFlags & FIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
    if ((uFlags & FIND_HITTEST) != 0 &&
        (!IsMouseEnabled() || !::PtInRect(&m_rcItem, *static_cast<const POINT*>(pData)))) {
        return nullptr;
    }
    return Proc(this, pData);
}

void CControlUI::Init()
{
    DoInit();
    if (OnInit) OnInit(this);
}

void CControlUI::DoInit() {}

void CControlUI::Event(TEventUI& event)
{
    if (OnEvent(&event)) DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event)
{
    switch (event.nType) {
        case EVENT_SETCURSOR:
            ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(m_wCursor != 0 ? m_wCursor : 32512)));
            return;
        case EVENT_SETFOCUS:
            m_bFocused = true;
            Invalidate();
            return;
        case EVENT_KILLFOCUS:
            m_bFocused = false;
            Invalidate();
            return;
        case EVENT_TIMER:
            if (m_nAnimation != ANIM_NULL) OnAnimationElapse(static_cast<int>(event.wParam));
            if (m_pManager != nullptr) m_pManager->SendNotify(this, NOTIFY_TIMER, event.wParam, event.lParam);
            return;
        case EVENT_CONTEXTMENU:
            if (IsContextMenuUsed()) {
                if (m_pManager != nullptr) m_pManager->SendNotify(this, NOTIFY_MENU, event.wParam, event.lParam);
                return;
            }
            break;
        default:
            break;
    }
    if (m_pParent != nullptr) m_pParent->DoEvent(event);
}

void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (pstrName == nullptr) return;
    if (pstrValue == nullptr) pstrValue = L"";
    if (ApplyStyle(pstrValue)) return;

    // Geometry.
    if (IsAttributeName(pstrName, L"pos")) {
        const CSkinRect rcPos(pstrValue);
        SetFixedXY(SIZE{rcPos.left >= 0 ? rcPos.left : rcPos.right, rcPos.top >= 0 ? rcPos.top : rcPos.bottom});
        SetFixedWidth(rcPos.right - rcPos.left);
        SetFixedHeight(rcPos.bottom - rcPos.top);
    } else if (IsAttributeName(pstrName, L"float")) {
        SetFloatAttribute(pstrValue);
    } else if (IsAttributeName(pstrName, L"floatpercent")) {
        const CSkinRect rcPercent(pstrValue);
        TPercentInfo info;
        info.left = rcPercent.left / 100.0;
        info.top = rcPercent.top / 100.0;
        info.right = rcPercent.right / 100.0;
        info.bottom = rcPercent.bottom / 100.0;
        SetFloatPercent(info);
    } else if (IsAttributeName(pstrName, L"floatalign")) {
        SetFloatAlignAttribute(pstrValue);
    } else if (IsAttributeName(pstrName, L"floatvalign")) {
        SetFloatVAlignAttribute(pstrValue);
    } else if (IsAttributeName(pstrName, L"floatposition")) {
        SetFloatPosition(CSkinPoint(pstrValue));
    } else if (IsAttributeName(pstrName, L"padding")) {
        SetPadding(CSkinRect(pstrValue));
    } else if (IsAttributeName(pstrName, L"width")) {
        SetFixedWidth(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"height")) {
        SetFixedHeight(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"widthpercent")) {
        SetFixedWidthPercent(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"heightpercent")) {
        SetFixedHeightPercent(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"minwidth")) {
        SetMinWidth(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"minheight")) {
        SetMinHeight(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"maxwidth")) {
        SetMaxWidth(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"maxheight")) {
        SetMaxHeight(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"autocalcwidth")) {
        SetAutoCalcWidth(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"autocalcheight")) {
        SetAutoCalcHeight(ParseAttributeBool(pstrValue));
    }
    // Decoration.
    else if (IsAttributeName(pstrName, L"bkcolor") || IsAttributeName(pstrName, L"bkcolor1")) {
        SetBkColor(ParseAttributeColor(pstrValue, true));
    } else if (IsAttributeName(pstrName, L"bkcolor2")) {
        SetBkColor2(ParseAttributeColor(pstrValue, true));
    } else if (IsAttributeName(pstrName, L"bkcolor3")) {
        SetBkColor3(ParseAttributeColor(pstrValue, true));
    } else if (IsAttributeName(pstrName, L"gradient")) {
        SetGradient(pstrValue);
    } else if (IsAttributeName(pstrName, L"hotbkcolor")) {
        SetHotBkColor(ParseAttributeColor(pstrValue));
    } else if (IsAttributeName(pstrName, L"focusbkcolor")) {
        SetFocusBkColor(ParseAttributeColor(pstrValue));
    } else if (IsAttributeName(pstrName, L"forecolor")) {
        SetForeColor(ParseAttributeColor(pstrValue, true));
    } else if (IsAttributeName(pstrName, L"bordercolor")) {
        SetBorderColor(ParseAttributeColor(pstrValue));
    } else if (IsAttributeName(pstrName, L"focusbordercolor")) {
        SetFocusBorderColor(ParseAttributeColor(pstrValue));
    } else if (IsAttributeName(pstrName, L"hotbordercolor")) {
        SetHotBorderColor(ParseAttributeColor(pstrValue));
    } else if (IsAttributeName(pstrName, L"colorhsl")) {
        SetColorHSL(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"bordersize")) {
        if (wcschr(pstrValue, L',') == nullptr) {
            SetBorderSize(ParseAttributeInt(pstrValue));
            SetBorderSize(RECT{});
        } else {
            SetBorderSize(CSkinRect(pstrValue));
        }
    } else if (IsAttributeName(pstrName, L"leftbordersize")) {
        SetLeftBorderSize(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"topbordersize")) {
        SetTopBorderSize(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"rightbordersize")) {
        SetRightBorderSize(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"bottombordersize")) {
        SetBottomBorderSize(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"borderstyle")) {
        SetBorderStyle(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"borderround")) {
        SetBorderRound(CSkinSize(pstrValue));
    } else if (IsAttributeName(pstrName, L"bkimage")) {
        SetBkImage(pstrValue);
    } else if (IsAttributeName(pstrName, L"foreimage")) {
        SetForeImage(pstrValue);
    }
    // Identity, texts and state.
    else if (IsAttributeName(pstrName, L"name")) {
        SetName(pstrValue);
    } else if (IsAttributeName(pstrName, L"text")) {
        SetText(pstrValue);
    } else if (IsAttributeName(pstrName, L"tooltip")) {
        SetToolTip(pstrValue);
    } else if (IsAttributeName(pstrName, L"userdata")) {
        SetUserData(pstrValue);
    } else if (IsAttributeName(pstrName, L"resourceid")) {
        SetResourceID(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"resourcetext")) {
        SetResourceText(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"virtualwnd")) {
        SetVirtualWnd(pstrValue);
    } else if (IsAttributeName(pstrName, L"visible")) {
        SetVisible(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"enabled")) {
        SetEnabled(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"mouse")) {
        SetMouseEnabled(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"keyboard")) {
        SetKeyboardEnabled(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"tabstop")) {
        SetTabStop(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"default")) {
        SetDefaultButton(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"cancel")) {
        SetCancelButton(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"drag")) {
        SetDragEnable(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"drop")) {
        SetDropEnable(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"menu")) {
        SetContextMenuUsed(ParseAttributeBool(pstrValue));
    } else if (IsAttributeName(pstrName, L"shortcut")) {
        SetShortcut(pstrValue[0]);
    } else if (IsAttributeName(pstrName, L"cursor")) {
        SetCursorAttribute(pstrValue);
    } else if (IsAttributeName(pstrName, L"innerstyle")) {
        ApplyPairs(pstrValue, false);
    } else if (IsAttributeName(pstrName, L"animation")) {
        SetAnimationAttribute(pstrValue);
    } else if (IsAttributeName(pstrName, L"framecount")) {
        SetFrameCount(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"framedelay")) {
        SetFrameDelay(ParseAttributeInt(pstrValue));
    } else if (!SetScriptHookAttribute(pstrName, pstrValue)) {
        AddCustomAttribute(pstrName, pstrValue);
    }
}

SIZE CControlUI::EstimateSize(SIZE)
{
    if (IsPaneAnimating() || !m_bPaneVisible) return m_cxyPaneCurrent;
    return SIZE{GetFixedWidth(), GetFixedHeight()};
}

bool CControlUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    if (pStopControl == this) return false;
    if (!::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return true;
    if (OnPaint && !OnPaint(hDC)) return true;
    return DoPaint(hDC, m_rcPaint, pStopControl);
}

bool CControlUI::DoPaint(HDC hDC, const RECT&, CControlUI*)
{
    const SIZE cxyRound = GetBorderRound();
    CRenderClip roundClip;
    if (cxyRound.cx > 0 || cxyRound.cy > 0) {
        CRenderClip::GenerateRoundClip(hDC, m_rcPaint, m_rcItem, cxyRound.cx, cxyRound.cy, roundClip);
    }
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintForeColor(hDC);
    PaintForeImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    return true;
}

void CControlUI::PaintBkColor(HDC hDC)
{
    if (m_dwBackColor == 0) return;
    const bool bVertical = m_sGradient.CompareNoCase(L"hor") != 0;
    const DWORD dwColor1 = GetAdjustColor(m_dwBackColor);
    if (m_dwBackColor2 == 0) {
        // A translucent colour is blended over the whole item; clipping keeps it inside the paint area.
        CRenderEngine::DrawColor(hDC, m_dwBackColor >= 0xFF000000 ? m_rcPaint : m_rcItem, dwColor1);
        return;
    }
    const DWORD dwColor2 = GetAdjustColor(m_dwBackColor2);
    if (m_dwBackColor3 == 0) {
        CRenderEngine::DrawGradient(hDC, m_rcItem, dwColor1, dwColor2, bVertical, 16);
        return;
    }
    RECT rcUpper = m_rcItem;
    rcUpper.bottom = (m_rcItem.top + m_rcItem.bottom) / 2;
    RECT rcLower = m_rcItem;
    rcLower.top = rcUpper.bottom;
    CRenderEngine::DrawGradient(hDC, rcUpper, dwColor1, dwColor2, bVertical, 8);
    CRenderEngine::DrawGradient(hDC, rcLower, dwColor2, GetAdjustColor(m_dwBackColor3), bVertical, 8);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_sBkImage.IsEmpty()) DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintForeColor(HDC hDC)
{
    CRenderEngine::DrawColor(hDC, m_rcItem, GetAdjustColor(m_dwForeColor));
}

void CControlUI::PaintForeImage(HDC hDC)
{
    if (!m_sForeImage.IsEmpty()) DrawImage(hDC, m_sForeImage);
}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC)
{
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0 && m_dwHotBorderColor == 0) return;
    const int nBorderSize = GetBorderSize();
    const SIZE cxyRound = GetBorderRound();
    if (nBorderSize > 0 && (cxyRound.cx > 0 || cxyRound.cy > 0)) {
        DWORD dwColor = m_dwBorderColor;
        if (IsFocused() && m_dwFocusBorderColor != 0) {
            dwColor = m_dwFocusBorderColor;
        } else if (IsHot() && m_dwHotBorderColor != 0) {
            dwColor = m_dwHotBorderColor;
        }
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, nBorderSize, cxyRound.cx, cxyRound.cy, GetAdjustColor(dwColor),
                                     m_nBorderStyle);
        return;
    }
    if (IsFocused() && m_dwFocusBorderColor != 0 && nBorderSize > 0) {
        CRenderEngine::DrawRect(hDC, m_rcItem, nBorderSize, GetAdjustColor(m_dwFocusBorderColor), m_nBorderStyle);
        return;
    }
    if (IsHot() && m_dwHotBorderColor != 0 && nBorderSize > 0) {
        CRenderEngine::DrawRect(hDC, m_rcItem, nBorderSize, GetAdjustColor(m_dwHotBorderColor), m_nBorderStyle);
        return;
    }
    const RECT rcBorderSize = GetBorderRectSize();
    const DWORD dwColor = GetAdjustColor(m_dwBorderColor);
    if (rcBorderSize.left > 0 || rcBorderSize.top > 0 || rcBorderSize.right > 0 || rcBorderSize.bottom > 0) {
        const RECT& rc = m_rcItem;
        if (rcBorderSize.left > 0) {
            CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.top, rc.left, rc.bottom}, rcBorderSize.left, dwColor,
                                    m_nBorderStyle);
        }
        if (rcBorderSize.top > 0) {
            CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.top, rc.right, rc.top}, rcBorderSize.top, dwColor,
                                    m_nBorderStyle);
        }
        if (rcBorderSize.right > 0) {
            CRenderEngine::DrawLine(hDC, RECT{rc.right - 1, rc.top, rc.right - 1, rc.bottom}, rcBorderSize.right,
                                    dwColor, m_nBorderStyle);
        }
        if (rcBorderSize.bottom > 0) {
            CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom - 1}, rcBorderSize.bottom,
                                    dwColor, m_nBorderStyle);
        }
        return;
    }
    if (nBorderSize > 0) CRenderEngine::DrawRect(hDC, m_rcItem, nBorderSize, dwColor, m_nBorderStyle);
}

void CControlUI::DoPostPaint(HDC, const RECT&) {}

bool CControlUI::OnEnableResponseDefaultKeyEvent(WPARAM)
{
    return true;
}

void CControlUI::SetPaneVisible(bool bVisible)
{
    if (bVisible == m_bPaneVisible) return;
    if (m_nAnimation != ANIM_SCALEVERTICAL && m_nAnimation != ANIM_SCALEHORIZONTAL && m_nAnimation != ANIM_SCALESIZE) {
        return;
    }
    m_bPaneVisible = bVisible;
    m_cxyPaneTarget = SIZE{GetFixedWidth(), GetFixedHeight()};
    RECT rcPane = {};
    if (m_pParent != nullptr && m_pParent->CalcPos(this, rcPane)) {
        m_cxyPaneTarget = SIZE{rcPane.right - rcPane.left, rcPane.bottom - rcPane.top};
    }
    // Both directions are stopped: a hide still running would otherwise hide the control again after
    // this show has ended (and the other way round).
    StopAnimation(PANE_SHOW_ANIMATION);
    StopAnimation(PANE_HIDE_ANIMATION);
    const int nAnimationID = bVisible ? PANE_SHOW_ANIMATION : PANE_HIDE_ANIMATION;
    SetPaneSize(bVisible ? 1 : m_cxyPaneTarget.cx, bVisible ? 1 : m_cxyPaneTarget.cy);
    if (StartAnimation(GetFrameDelay(), GetFrameCount(), nAnimationID, false)) return;
    // Without a timer (no manager) the pane goes straight to its end state.
    OnAnimationStart(nAnimationID, true);
    OnAnimationStep(GetFrameCount(), GetFrameCount(), nAnimationID);
    OnAnimationStop(nAnimationID);
}

bool CControlUI::IsPaneVisible() const
{
    return m_bPaneVisible;
}

void CControlUI::SetAnimation(int nAnimation)
{
    m_nAnimation = nAnimation;
}

int CControlUI::GetAnimation() const
{
    return m_nAnimation;
}

void CControlUI::SetFrameCount(int nFrameCount)
{
    m_nFrameCount = nFrameCount;
}

int CControlUI::GetFrameCount() const
{
    return m_nFrameCount;
}

void CControlUI::SetFrameDelay(int nDelay)
{
    m_nFrameDelay = nDelay;
}

int CControlUI::GetFrameDelay() const
{
    return m_nFrameDelay;
}

void CControlUI::OnAnimationStart(int nAnimationID, bool)
{
    if (nAnimationID == PANE_SHOW_ANIMATION) SetVisible(true);
}

void CControlUI::OnAnimationStep(int nTotalFrame, int nCurFrame, int nAnimationID)
{
    if (nAnimationID != PANE_SHOW_ANIMATION && nAnimationID != PANE_HIDE_ANIMATION) return;
    if (nTotalFrame <= 0) return;
    const int cxStep = nCurFrame * (m_cxyPaneTarget.cx / nTotalFrame);
    const int cyStep = nCurFrame * (m_cxyPaneTarget.cy / nTotalFrame);
    if (nAnimationID == PANE_SHOW_ANIMATION) {
        SetPaneSize(cxStep, cyStep);
    } else {
        SetPaneSize(m_cxyPaneTarget.cx - cxStep, m_cxyPaneTarget.cy - cyStep);
    }
    NeedUpdate();
    NeedParentUpdate();
}

void CControlUI::OnAnimationStop(int nAnimationID)
{
    if (nAnimationID == PANE_HIDE_ANIMATION) {
        SetPaneSize(1, 1);
        SetVisible(false);
    }
    NeedParentUpdate();
}

CSkinString CControlUI::GetVirtualWnd() const
{
    if (!m_sVirtualWnd.IsEmpty()) return m_sVirtualWnd;
    if (m_pParent != nullptr) return m_pParent->GetVirtualWnd();
    return CSkinString();
}

void CControlUI::SetVirtualWnd(LPCTSTR pstrValue)
{
    m_sVirtualWnd = pstrValue;
    if (m_pManager != nullptr) m_pManager->UsedVirtualWnd(true);
}

CControlUI* CControlUI::GetExtraParent() const
{
    return m_pExtraParent;
}

void CControlUI::SetExtraParent(CControlUI* pControl)
{
    m_pExtraParent = pControl;
}

DWORD CControlUI::GetBkColor() const
{
    return m_dwBackColor;
}

void CControlUI::SetBkColor(DWORD dwBackColor)
{
    if (m_dwBackColor == dwBackColor) return;
    m_dwBackColor = dwBackColor;
    Invalidate();
}

DWORD CControlUI::GetBkColor2() const
{
    return m_dwBackColor2;
}

void CControlUI::SetBkColor2(DWORD dwBackColor)
{
    if (m_dwBackColor2 == dwBackColor) return;
    m_dwBackColor2 = dwBackColor;
    Invalidate();
}

DWORD CControlUI::GetBkColor3() const
{
    return m_dwBackColor3;
}

void CControlUI::SetBkColor3(DWORD dwBackColor)
{
    if (m_dwBackColor3 == dwBackColor) return;
    m_dwBackColor3 = dwBackColor;
    Invalidate();
}

DWORD CControlUI::GetHotBkColor() const
{
    return m_dwHotBkColor;
}

void CControlUI::SetHotBkColor(DWORD dwColor)
{
    m_dwHotBkColor = dwColor;
    Invalidate();
}

DWORD CControlUI::GetFocusBkColor() const
{
    return m_dwFocusBkColor;
}

void CControlUI::SetFocusBkColor(DWORD dwColor)
{
    m_dwFocusBkColor = dwColor;
    Invalidate();
}

DWORD CControlUI::GetForeColor() const
{
    return m_dwForeColor;
}

void CControlUI::SetForeColor(DWORD dwForeColor)
{
    if (m_dwForeColor == dwForeColor) return;
    m_dwForeColor = dwForeColor;
    Invalidate();
}

LPCTSTR CControlUI::GetBkImage() const
{
    return m_sBkImage;
}

LPCTSTR CControlUI::GetForeImage() const
{
    return m_sForeImage;
}

void CControlUI::SetForeImage(LPCTSTR pStrImage)
{
    if (m_sForeImage == pStrImage) return;
    m_sForeImage = pStrImage;
    Invalidate();
}

LPCTSTR CControlUI::GetGradient() const
{
    return m_sGradient;
}

DWORD CControlUI::GetBorderColor() const
{
    return m_dwBorderColor;
}

void CControlUI::SetBorderColor(DWORD dwBorderColor)
{
    if (m_dwBorderColor == dwBorderColor) return;
    m_dwBorderColor = dwBorderColor;
    Invalidate();
}

DWORD CControlUI::GetFocusBorderColor() const
{
    return m_dwFocusBorderColor;
}

void CControlUI::SetFocusBorderColor(DWORD dwBorderColor)
{
    if (m_dwFocusBorderColor == dwBorderColor) return;
    m_dwFocusBorderColor = dwBorderColor;
    Invalidate();
}

DWORD CControlUI::GetHotBorderColor() const
{
    return m_dwHotBorderColor;
}

void CControlUI::SetHotBorderColor(DWORD dwColor)
{
    if (m_dwHotBorderColor == dwColor) return;
    m_dwHotBorderColor = dwColor;
    Invalidate();
}

bool CControlUI::IsColorHSL() const
{
    return m_bColorHSL;
}

void CControlUI::SetColorHSL(bool bColorHSL)
{
    if (m_bColorHSL == bColorHSL) return;
    m_bColorHSL = bColorHSL;
    Invalidate();
}

int CControlUI::GetBorderSize() const
{
    return ScaleValue(m_nBorderSize);
}

void CControlUI::SetBorderSize(int nSize)
{
    if (m_nBorderSize == nSize) return;
    m_nBorderSize = nSize;
    Invalidate();
}

RECT CControlUI::GetBorderRectSize() const
{
    return ScaleRect(m_rcBorderSize);
}

void CControlUI::SetBorderSize(RECT rc)
{
    m_rcBorderSize = rc;
    Invalidate();
}

int CControlUI::GetLeftBorderSize() const
{
    return ScaleValue(m_rcBorderSize.left);
}

void CControlUI::SetLeftBorderSize(int nSize)
{
    m_rcBorderSize.left = nSize;
    Invalidate();
}

int CControlUI::GetTopBorderSize() const
{
    return ScaleValue(m_rcBorderSize.top);
}

void CControlUI::SetTopBorderSize(int nSize)
{
    m_rcBorderSize.top = nSize;
    Invalidate();
}

int CControlUI::GetRightBorderSize() const
{
    return ScaleValue(m_rcBorderSize.right);
}

void CControlUI::SetRightBorderSize(int nSize)
{
    m_rcBorderSize.right = nSize;
    Invalidate();
}

int CControlUI::GetBottomBorderSize() const
{
    return ScaleValue(m_rcBorderSize.bottom);
}

void CControlUI::SetBottomBorderSize(int nSize)
{
    m_rcBorderSize.bottom = nSize;
    Invalidate();
}

int CControlUI::GetBorderStyle() const
{
    return m_nBorderStyle;
}

void CControlUI::SetBorderStyle(int nStyle)
{
    m_nBorderStyle = nStyle;
    Invalidate();
}

SIZE CControlUI::GetBorderRound() const
{
    return ScaleSize(m_cxyBorderRound);
}

void CControlUI::SetBorderRound(SIZE cxyRound)
{
    m_cxyBorderRound = cxyRound;
    Invalidate();
}

DWORD CControlUI::GetAdjustColor(DWORD dwColor) const
{
    if (!m_bColorHSL) return dwColor;
    short H = 0;
    short S = 0;
    short L = 0;
    CColorAdjustment::Get(&H, &S, &L);
    return CRenderEngine::AdjustColor(dwColor, H, S, L);
}

bool CControlUI::DrawImage(HDC hDC, LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, pStrImage, pStrModify, m_instance);
}

HINSTANCE CControlUI::GetResourceInstance() const
{
    return m_instance;
}

void CControlUI::SetResourceInstance(HINSTANCE instance)
{
    m_instance = instance;
}

void CControlUI::Invalidate()
{
    if (!IsVisible()) return;
    CSkinRect rcInvalidate(m_rcItem);
    for (const CControlUI* pParent = GetParent(); pParent != nullptr; pParent = pParent->GetParent()) {
        if (!rcInvalidate.IntersectRect(rcInvalidate, pParent->GetPos())) return;
    }
    if (m_pManager != nullptr) m_pManager->Invalidate(rcInvalidate);
}

bool CControlUI::IsUpdateNeeded() const
{
    return m_bUpdateNeeded;
}

void CControlUI::NeedUpdate()
{
    if (!IsVisible()) return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager != nullptr) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate()
{
    if (GetParent() != nullptr) {
        GetParent()->NeedUpdate();
        GetParent()->Invalidate();
    } else {
        NeedUpdate();
    }
    if (m_pManager != nullptr) m_pManager->NeedUpdate();
}

void CControlUI::PrefetchLayoutState() const
{
    // Two spans of the object: from its start (virtual table pointer, animation list, size event) to the
    // manager pointer, and from the update flag (rectangles, paddings, size rules, state flags) to the
    // size event guard. Each is fetched line by line, its last byte included, wherever the heap put the
    // object.
    constexpr int kCacheLine = 64;
    const auto prefetchSpan = [](const void* pFirst, const void* pPastLast) {
        const auto* pByte = static_cast<const char*>(pFirst);
        const auto* pLast = static_cast<const char*>(pPastLast) - 1;
        for (; pByte < pLast; pByte += kCacheLine) {
            __builtin_prefetch(pByte);
        }
        __builtin_prefetch(pLast);
    };
    prefetchSpan(this, &m_pManager + 1);
    prefetchSpan(&m_bUpdateNeeded, &m_bSetPos + 1);
}

bool CControlUI::SetTimer(UINT nTimerID, UINT nElapse)
{
    return m_pManager != nullptr && m_pManager->SetTimer(this, nTimerID, nElapse);
}

void CControlUI::KillTimer(UINT nTimerID)
{
    if (m_pManager != nullptr) m_pManager->KillTimer(this, nTimerID);
}

void CControlUI::AddCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr)
{
    if (pstrName == nullptr || pstrName[0] == L'\0' || pstrAttr == nullptr || pstrAttr[0] == L'\0') return;
    if (m_mCustomAttrHash.Find(pstrName) != nullptr) return;
    auto* pValue = new CSkinString(pstrAttr);
    if (!m_mCustomAttrHash.Insert(pstrName, pValue)) delete pValue;
}

LPCTSTR CControlUI::GetCustomAttribute(LPCTSTR pstrName) const
{
    const auto* pValue = static_cast<const CSkinString*>(m_mCustomAttrHash.Find(pstrName));
    return pValue != nullptr ? pValue->GetData() : nullptr;
}

bool CControlUI::RemoveCustomAttribute(LPCTSTR pstrName)
{
    if (pstrName == nullptr || pstrName[0] == L'\0') return false;
    auto* pValue = static_cast<CSkinString*>(m_mCustomAttrHash.Find(pstrName));
    if (pValue == nullptr) return false;
    delete pValue;
    return m_mCustomAttrHash.Remove(pstrName);
}

void CControlUI::RemoveAllCustomAttribute()
{
    for (int i = 0; i < m_mCustomAttrHash.GetSize(); ++i) {
        delete static_cast<CSkinString*>(m_mCustomAttrHash.Find(m_mCustomAttrHash.GetAt(i), false));
    }
    m_mCustomAttrHash.Resize(83);
}

CControlUI* CControlUI::ApplyAttributeList(LPCTSTR pstrList)
{
    if (pstrList == nullptr) return this;
    if (!ApplyStyle(pstrList)) ApplyPairs(pstrList, true);
    return this;
}

void CControlUI::__AddRef()
{
    ++m_nRefCount;
}

void CControlUI::__ReleaseRef()
{
    if (m_nRefCount-- == 1) delete this;
}

int CControlUI::ScaleValue(int iValue) const
{
    return m_pManager != nullptr ? m_pManager->GetDPIObj()->Scale(iValue) : iValue;
}

RECT CControlUI::ScaleRect(RECT rc) const
{
    return RECT{ScaleValue(rc.left), ScaleValue(rc.top), ScaleValue(rc.right), ScaleValue(rc.bottom)};
}

SIZE CControlUI::ScaleSize(SIZE sz) const
{
    return SIZE{ScaleValue(sz.cx), ScaleValue(sz.cy)};
}

void CControlUI::ApplyPairs(LPCTSTR pstrList, bool bNestedQuotes)
{
    CSkinString sList(pstrList);
    sList.Replace(L"&quot;", L"\"");
    LPCTSTR p = sList;
    while (*p != L'\0') {
        LPCTSTR pName = p;
        while (*p != L'\0' && *p != L'=')
            ++p;
        if (*p == L'\0') return;
        const CSkinString sName(pName, static_cast<int>(p - pName));
        ++p;
        if (*p != L'"') return;
        ++p;
        LPCTSTR pValue = p;
        bool bMark = false;
        bool bInQuote = false;
        for (; *p != L'\0'; ++p) {
            if (*p == L'=') {
                bMark = true;
            } else if (*p == L'"' || (bNestedQuotes && *p == L'\'')) {
                if (!bNestedQuotes || !bMark) break;
                bMark = bInQuote ? false : bMark;
                bInQuote = !bInQuote;
            }
        }
        if (*p != L'"') return;
        const CSkinString sValue(pValue, static_cast<int>(p - pValue));
        SetAttribute(sName, sValue);
        ++p;
        if (*p != L' ' && *p != L',') return;
        ++p;
    }
}

bool CControlUI::ApplyStyle(LPCTSTR pstrName)
{
    if (m_pManager == nullptr || g_nStyleDepth >= kMaxStyleDepth) return false;
    const LPCTSTR pstrStyle = m_pManager->GetStyle(pstrName);
    if (pstrStyle == nullptr) return false;
    const CStyleDepthGuard guard;
    // Copied first: applying the style may replace it in the manager's table.
    const CSkinString sStyle(pstrStyle);
    ApplyAttributeList(sStyle);
    return true;
}

bool CControlUI::IsPaneAnimating() const
{
    return IsAnimationRunning(PANE_SHOW_ANIMATION) || IsAnimationRunning(PANE_HIDE_ANIMATION);
}

void CControlUI::SetPaneSize(int cx, int cy)
{
    m_cxyPaneCurrent = m_cxyPaneTarget;
    if (m_nAnimation == ANIM_SCALEHORIZONTAL || m_nAnimation == ANIM_SCALESIZE) m_cxyPaneCurrent.cx = cx;
    if (m_nAnimation == ANIM_SCALEVERTICAL || m_nAnimation == ANIM_SCALESIZE) m_cxyPaneCurrent.cy = cy;
}

void CControlUI::SetFloatAttribute(LPCTSTR pstrValue)
{
    if (wcschr(pstrValue, L',') == nullptr) {
        SetFloat(ParseAttributeBool(pstrValue));
        return;
    }
    SetFloatPercent(ParsePercents(pstrValue));
    SetFloat(true);
}

void CControlUI::SetFloatAlignAttribute(LPCTSTR pstrValue)
{
    UINT uAlign = GetFloatAlign();
    CSkinString sToken;
    for (LPCTSTR p = pstrValue;; ++p) {
        if (*p != L'\0' && *p != L',' && *p != L' ' && *p != L'\t') {
            sToken += *p;
            continue;
        }
        if (sToken.CompareNoCase(L"null") == 0) {
            uAlign = 0;
        } else if (sToken.CompareNoCase(L"left") == 0) {
            uAlign &= ~(DT_CENTER | DT_RIGHT);
        } else if (sToken.CompareNoCase(L"center") == 0) {
            uAlign = (uAlign & ~DT_RIGHT) | DT_CENTER;
        } else if (sToken.CompareNoCase(L"right") == 0) {
            uAlign = (uAlign & ~DT_CENTER) | DT_RIGHT;
        } else if (sToken.CompareNoCase(L"top") == 0) {
            uAlign &= ~(DT_VCENTER | DT_BOTTOM);
        } else if (sToken.CompareNoCase(L"vcenter") == 0) {
            uAlign = (uAlign & ~DT_BOTTOM) | DT_VCENTER;
        } else if (sToken.CompareNoCase(L"bottom") == 0) {
            uAlign = (uAlign & ~DT_VCENTER) | DT_BOTTOM;
        }
        sToken.Empty();
        if (*p == L'\0') break;
    }
    SetFloatAlign(uAlign);
}

void CControlUI::SetFloatVAlignAttribute(LPCTSTR pstrValue)
{
    const UINT uHorizontal = GetFloatAlign() & ~(DT_VCENTER | DT_BOTTOM);
    if (wcsstr(pstrValue, L"top") != nullptr) {
        SetFloatAlign(uHorizontal);
    } else if (wcsstr(pstrValue, L"vcenter") != nullptr) {
        SetFloatAlign(uHorizontal | DT_VCENTER);
    } else if (wcsstr(pstrValue, L"bottom") != nullptr) {
        SetFloatAlign(uHorizontal | DT_BOTTOM);
    }
}

void CControlUI::SetCursorAttribute(LPCTSTR pstrValue)
{
    const int nCursor = LookUp(kCursors, pstrValue);
    if (nCursor >= 0) SetCursor(static_cast<WORD>(nCursor));
}

void CControlUI::SetAnimationAttribute(LPCTSTR pstrValue)
{
    const int nAnimation = LookUp(kAnimations, pstrValue);
    if (nAnimation >= 0) SetAnimation(nAnimation);
}

bool CControlUI::SetScriptHookAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    for (int i = 0; i < SCRIPT_HOOK_COUNT; ++i) {
        if (wcscmp(pstrName, kScriptHookNames[i]) == 0) {
            m_aScriptHooks[i] = CControlHost::FindScriptFunction(pstrValue);
            return true;
        }
    }
    return false;
}

}  // namespace SkinUI
