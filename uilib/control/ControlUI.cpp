// The control base: identity, texts, geometry and sizing rules, state, events, pane animation.
#include "control/ControlUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "skin/LangManagerUI.h"
#include "skin/ResourceManager.h"

#include <cwchar>

namespace SkinUI {

// The animation base receives a pointer to this control.
CControlUI::CControlUI() : CUIAnimation(this), m_mCustomAttrHash(83) {}

CControlUI::~CControlUI()
{
    // OnDestroy fires first, while the custom attributes and the manager link are still there. The
    // attributes are freed next, and the manager then drops its references to this control.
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
    // With a null parent, Init is not run even when bInit is set.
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
    // "resourcetext" takes precedence over any resource id, and the stored text is used as the key
    // for the lookup.
    if (m_bResourceText) return CResourceManager::GetInstance()->GetText(pstrOwn, nullptr);
    // A resource id of 0 or below skips the language package altogether.
    const CLangPackageUI* const pPackage = m_iResourceID > 0 ? GetLangPackage() : nullptr;
    if (pPackage != nullptr) {
        const LPCTSTR pstrText = (pPackage->*pLookup)(m_iResourceID);
        // An empty package entry falls back to the stored text. For example, id 5 with entry ""
        // returns the stored text.
        if (pstrText[0] != L'\0') return pstrText;
    }
    return pstrOwn;
}

void CControlUI::SetText(LPCTSTR pstrText)
{
    // The comparison is made before the replacement. So "a{\n}b" never equals the stored "a\nb",
    // and setting that same text again still repaints.
    if (m_sText == pstrText) return;
    m_sText = pstrText;
    m_sText.Replace(L"{\\n}", L"\n");
    Invalidate();
}

int CControlUI::GetTextN() const
{
    // This parses the language-resolved text, not the stored one.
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
    // When formatting fails with a negative result, the old text is kept.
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

RECT CControlUI::GetRelativePos() const
{
    // For example, item {110,60,150,80} with the parent at left 100 and top 50 gives
    // {10,10,50,30}.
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
    // An inverted rectangle collapses to zero size. For example, {50,20,40,10} becomes
    // {50,20,50,20}.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    CSkinRect rcInvalidate(m_rcItem);
    // On the first placement the old rectangle is empty, so only the new area is invalidated.
    if (::IsRectEmpty(&rcInvalidate)) rcInvalidate = rc;
    m_rcItem = rc;
    // Without a manager only the rectangle is stored. There is no OnSize, no invalidation, and the
    // update flag is left unchanged.
    if (m_pManager == nullptr) return;
    // The guard stops an OnSize handler that calls SetPos from firing OnSize again, which would
    // recurse.
    if (!m_bSetPos) {
        m_bSetPos = true;
        if (OnSize) OnSize(this);
        m_bSetPos = false;
    }
    // Placing the control counts as its layout being done.
    m_bUpdateNeeded = false;
    if (!bNeedInvalidate || !IsVisible()) return;
    // The old and new areas are joined and cut down by each ancestor in turn. A hidden ancestor,
    // or no overlap with one, cancels the repaint.
    rcInvalidate.Union(m_rcItem);
    for (const CControlUI* pParent = GetParent(); pParent != nullptr; pParent = pParent->GetParent()) {
        if (!pParent->IsVisible()) return;
        if (!rcInvalidate.IntersectRect(rcInvalidate, pParent->GetPos())) return;
    }
    m_pManager->Invalidate(rcInvalidate);
}

void CControlUI::Move(SIZE szOffset, bool)
{
    // The offset is added to the unscaled stored position, so it is in 100 % units.
    // bNeedInvalidate is not read.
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
    // There is no equality check, so setting the same width still asks the parent for a layout.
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
    // The cast turns negative values into very large ones, so one test rejects both ends. For
    // example, -1 becomes 4294967295, which is above 100.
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
    // Minimum and maximum are not checked against each other.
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
    // Unlike SetText, this neither checks for a change nor repaints.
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
    // The focus flag is cleared on every change, including when the control becomes visible.
    m_bFocused = false;
    if (!bVisible && m_pManager != nullptr && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
    // When the combined visibility stays the same, nothing more happens: no layout and no
    // accessibility event. For example, with the internal flag false, setting m_bVisible to true
    // leaves IsVisible false.
    if (IsVisible() == bWasVisible) return;
    NeedParentUpdate();
    if (m_pManager != nullptr)
        m_pManager->NotifyAccessibleEvent(bVisible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, this);
}

void CControlUI::SetInternVisible(bool bVisible)
{
    // This only stores the flag and moves the focus away. It requests no repaint or layout.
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
    // FIND_HITTEST needs pData to point to a POINT in client coordinates, and a control with the
    // mouse disabled is never hit.
    if ((uFlags & FIND_HITTEST) != 0 &&
        (!IsMouseEnabled() || !::PtInRect(&m_rcItem, *static_cast<const POINT*>(pData)))) {
        return nullptr;
    }
    return Proc(this, pData);
}

void CControlUI::Init()
{
    // DoInit runs first, so OnInit handlers see what the subclass has set up.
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
            // A frame advances only when an animation kind is set. The timer notification is sent
            // in either case, with wParam as the timer id.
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
    // Unhandled events, and context menus when the menu use is off, go up the chain through the
    // parents' DoEvent, without the parents' OnEvent.
    if (m_pParent != nullptr) m_pParent->DoEvent(event);
}

SIZE CControlUI::EstimateSize(SIZE)
{
    // During a pane animation, or while the pane is hidden, the available size is ignored and the
    // current pane size is returned.
    if (IsPaneAnimating() || !m_bPaneVisible) return m_cxyPaneCurrent;
    return SIZE{GetFixedWidth(), GetFixedHeight()};
}

bool CControlUI::OnEnableResponseDefaultKeyEvent(WPARAM)
{
    return true;
}

void CControlUI::SetPaneVisible(bool bVisible)
{
    if (bVisible == m_bPaneVisible) return;
    // For other animation kinds the call changes nothing, and m_bPaneVisible keeps its old value.
    if (m_nAnimation != ANIM_SCALEVERTICAL && m_nAnimation != ANIM_SCALEHORIZONTAL && m_nAnimation != ANIM_SCALESIZE) {
        return;
    }
    m_bPaneVisible = bVisible;
    m_cxyPaneTarget = SIZE{GetFixedWidth(), GetFixedHeight()};
    RECT rcPane = {};
    // The layout's answer replaces the fixed size when the parent can compute this child's place.
    if (m_pParent != nullptr && m_pParent->CalcPos(this, rcPane)) {
        m_cxyPaneTarget = SIZE{rcPane.right - rcPane.left, rcPane.bottom - rcPane.top};
    }
    // Both directions are stopped: a hide still running would otherwise hide the control again after
    // this show has ended (and the other way round).
    StopAnimation(PANE_SHOW_ANIMATION);
    StopAnimation(PANE_HIDE_ANIMATION);
    const int nAnimationID = bVisible ? PANE_SHOW_ANIMATION : PANE_HIDE_ANIMATION;
    // A show starts from 1 in the animated dimensions, and a hide starts from the full target.
    SetPaneSize(bVisible ? 1 : m_cxyPaneTarget.cx, bVisible ? 1 : m_cxyPaneTarget.cy);
    // StartAnimation returning true ends the work here. Otherwise the start, final step and stop
    // run at once, so a show becomes visible and a hide ends invisible.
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
    // With zero frames there is no step, which avoids a division by zero.
    if (nTotalFrame <= 0) return;
    // The step is divided before it is multiplied. For example, a target of 100 in 24 frames gives
    // 100 / 24 = 4, so frame 24 reaches 96. Once the show stops, EstimateSize returns the fixed
    // size again.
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
        // The hidden pane is left at 1×1 and the control becomes invisible. A finished show needs
        // no reset, because EstimateSize switches back by itself.
        SetPaneSize(1, 1);
        SetVisible(false);
    }
    NeedParentUpdate();
}

CSkinString CControlUI::GetVirtualWnd() const
{
    // The own name comes first, then the nearest ancestor's, and an empty string when no control
    // has one.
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

void CControlUI::Invalidate()
{
    // Invisible controls are never invalidated. Unlike SetPos, ancestors are used only to cut down
    // the area; their visibility is not tested.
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
    // Only visible controls are marked for layout.
    if (!IsVisible()) return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager != nullptr) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate()
{
    // The parent is marked and repainted, or the control itself when it is the root. The manager
    // is then marked again, so it learns of the change even when the parent is hidden.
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
        // The span is walked in 64-byte steps up to just before its last byte, and the last byte
        // is then fetched on its own. For example, a 150-byte span fetches offsets 0, 64, 128 and
        // 149. Prefetching is only a hint and changes no result.
        const auto* pByte = static_cast<const char*>(pFirst);
        const auto* pLast = static_cast<const char*>(pPastLast) - 1;
        for (; pByte < pLast; pByte += kCacheLine) {
            __builtin_prefetch(pByte);
        }
        __builtin_prefetch(pLast);
    };
    // &m_pManager + 1 is one past the pointer, so the span ends with the pointer's last byte.
    prefetchSpan(this, &m_pManager + 1);
    prefetchSpan(&m_bUpdateNeeded, &m_bSetPos + 1);
}

bool CControlUI::SetTimer(UINT nTimerID, UINT nElapse)
{
    // Returns false without a manager.
    return m_pManager != nullptr && m_pManager->SetTimer(this, nTimerID, nElapse);
}

void CControlUI::KillTimer(UINT nTimerID)
{
    if (m_pManager != nullptr) m_pManager->KillTimer(this, nTimerID);
}

void CControlUI::__AddRef()
{
    ++m_nRefCount;
}

void CControlUI::__ReleaseRef()
{
    // The post-decrement deletes the object when the count was 1. The count starts at 1, so one
    // release without an AddRef deletes the control, and nothing may touch it after that.
    if (m_nRefCount-- == 1) delete this;
}

int CControlUI::ScaleValue(int iValue) const
{
    // The DPI object is asked on every call, so a scale change shows up in later reads.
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

bool CControlUI::IsPaneAnimating() const
{
    return IsAnimationRunning(PANE_SHOW_ANIMATION) || IsAnimationRunning(PANE_HIDE_ANIMATION);
}

void CControlUI::SetPaneSize(int cx, int cy)
{
    // Starting from the target keeps the dimensions that are not animated at full size. For
    // example, ANIM_SCALEVERTICAL with target {200,100} and SetPaneSize(1,1) gives {200,1}.
    m_cxyPaneCurrent = m_cxyPaneTarget;
    if (m_nAnimation == ANIM_SCALEHORIZONTAL || m_nAnimation == ANIM_SCALESIZE) m_cxyPaneCurrent.cx = cx;
    if (m_nAnimation == ANIM_SCALEVERTICAL || m_nAnimation == ANIM_SCALESIZE) m_cxyPaneCurrent.cy = cy;
}

}  // namespace SkinUI
