/*
 * Lays out text with inline tags in angle or curly brackets (links, bold, colour, fonts, italics
 * or image slices, line breaks, paragraph spacing, raw text, selection, underline, pen moves, line
 * height) and draws it on a device context, or under DT_CALCRECT only measures it.
 * CMarkupText::Draw saves the DC's modes, runs an extra measuring layout first when the block must
 * be aligned, and hands the text to CLayout. CLayout keeps everything that changes in one TState,
 * so when drawing, each line is laid out twice from the same copy: a measuring pass finds the
 * line's height, then the final pass draws every piece on that bottom. Link rectangles and targets
 * reach the caller's arrays only from final passes.
 */
#include "render/MarkupText.h"

#include "base/Handles.h"
#include "render/DrawInfo.h"
#include "render/RenderClip.h"
#include "render/RenderEngine.h"
#include "render/RenderHost.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace SkinUI {

namespace {

// Bounds how many ids past kVariantFontId FindFont probes for a free one; when all are taken, the
// last id is used as it is.
const int kMaxVariantIds = 1000;

bool IsBlank(TCHAR ch)
{
    // The terminating zero is excluded so that the skipping loops built on this stop at the end of
    // the text; every other code up to 32 counts as white space.
    return ch != 0 && ch <= 32;
}

bool IsOpenBracket(TCHAR ch)
{
    return ch == L'<' || ch == L'{';
}

bool IsCloseBracket(TCHAR ch)
{
    return ch == L'>' || ch == L'}';
}

bool IsAsciiLetter(TCHAR ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}

// "<{>" "<}>" "{<}" "{>}": the character they stand for, else 0.
TCHAR EscapeAt(LPCTSTR p)
{
    // The brackets must be of opposite kinds: "<{>" gives '{' and "{>}" gives '>', while "<<>" is
    // no escape.
    if (p[0] == L'<' && (p[1] == L'{' || p[1] == L'}') && p[2] == L'>') return p[1];
    if (p[0] == L'{' && (p[1] == L'<' || p[1] == L'>') && p[2] == L'}') return p[1];
    return 0;
}

bool IsRawEnd(LPCTSTR p)
{
    // Either bracket kind may open or close independently, so "</r>", "{/r}" and "</r}" all leave
    // raw mode.
    return IsOpenBracket(p[0]) && p[1] == L'/' && p[2] == L'r' && IsCloseBracket(p[3]);
}

struct TTag {
    TCHAR letter = 0;
    bool bClosing = false;
    CSkinString sArg;
    LPCTSTR pEnd = nullptr;  // just after the closing bracket
};

bool ParseTag(LPCTSTR p, TTag& tag)
{
    if (!IsOpenBracket(p[0])) return false;
    tag.bClosing = p[1] == L'/';
    LPCTSTR q = tag.bClosing ? p + 2 : p + 1;
    // Only a lower-case letter names a tag; "<B>" or "<1>" stays ordinary text.
    if (*q < L'a' || *q > L'z') return false;
    tag.letter = *q++;
    // An opening letter must be followed by a blank or the bracket, so "<bold>" is text rather
    // than a 'b' tag; a closing tag takes anything after its letter as an argument, which Tag
    // ignores.
    if (!tag.bClosing && !IsBlank(*q) && !IsCloseBracket(*q)) return false;
    while (IsBlank(*q))
        ++q;
    LPCTSTR pArg = q;
    // The argument runs to the first closing bracket of either kind, so "<c #FF0000}" is a tag
    // too; with no closing bracket at all the whole thing stays text.
    while (*q && !IsCloseBracket(*q))
        ++q;
    if (!*q) return false;
    LPCTSTR pArgEnd = q;
    while (pArgEnd > pArg && IsBlank(pArgEnd[-1]))
        --pArgEnd;
    // Example: "<f  Arial 12 >" gives letter 'f', argument "Arial 12" with the outer blanks
    // trimmed, and pEnd just past '>'.
    tag.sArg = CSkinString(pArg, static_cast<int>(pArgEnd - pArg));
    tag.pEnd = q + 1;
    return true;
}

bool StartsSpecial(LPCTSTR p, bool bRaw)
{
    // In raw text only the end marker splits a word; otherwise only an escape or a well-formed tag
    // does, so a stray '<' stays inside its word.
    if (bRaw) return IsRawEnd(p);
    TTag tag;
    return IsOpenBracket(*p) && (EscapeAt(p) || ParseTag(p, tag));
}

// Pixel values of tags, limited so that pen arithmetic cannot overflow.
int ReadNumber(LPCTSTR p)
{
    return static_cast<int>(std::clamp(std::wcstol(p, nullptr, 10), -100000L, 100000L));
}

DWORD ReadColor(LPCTSTR p)
{
    if (*p == L'#') ++p;
    // Hex digits after an optional '#', read as 0xAARRGGBB; wcstoul stops at the first non-hex
    // character and gives 0 when there is none.
    return static_cast<DWORD>(std::wcstoul(p, nullptr, 16));
}

COLORREF ToColorRef(DWORD color)
{
    // Alpha is dropped: 0xFF336699 becomes RGB(0x33, 0x66, 0x99).
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Everything that changes while a line is laid out; copied to lay a line out twice.
struct TState {
    LPCTSTR p = nullptr;
    // Stacks pushed by opening tags and popped by closing ones; when empty, the base font, the
    // caller's colour and zero spacing apply.
    std::vector<TFontInfo*> fonts;
    std::vector<DWORD> colors;
    std::vector<int> spacings;
    LONG x = 0;
    LONG y = 0;
    // Height of the current line so far, raised by larger fonts and images.
    int cyLine = 0;
    bool bRaw = false;
    bool bSelected = false;
    bool bLink = false;
    CSkinString sLink;
    POINT ptLinkStart = {};
    // Counts every link rectangle produced in final passes, even those past the caller's capacity.
    int iLink = 0;
};

// One layout of a text: Run walks it line by line, Line splits each line into escapes, tags and
// words, the piece-level Run places each piece and decides where lines break, and EndLine moves
// the pen down and carries an open link onto the next line.
class CLayout {
public:
    // Links are recorded only when both arrays are given, and a negative capacity counts as none;
    // DT_CALCRECT turns off all drawing and the per-line measuring pass.
    CLayout(HDC hDC, CRenderHost* pManager, const RECT& rc, DWORD dwColor, RECT* pLinks, CSkinString* sLinks,
            int nLinks, int iFont, UINT uStyle)
        : m_hDC(hDC),
          m_pManager(pManager),
          m_rc(rc),
          m_dwColor(dwColor),
          m_pLinks(pLinks),
          m_sLinks(sLinks),
          m_nLinks(pLinks && sLinks ? std::max(nLinks, 0) : 0),
          m_uStyle(uStyle),
          m_bDraw(!(uStyle & DT_CALCRECT)),
          m_bSingle((uStyle & DT_SINGLELINE) != 0),
          m_pBaseFont(pManager->GetFontInfo(iFont))
    {
    }

    void Run(LPCTSTR pstrText)
    {
        // Reads the rectangles the arrays hold on entry, written by the previous layout of this
        // text, before this run overwrites them.
        FindHoveredLink();
        m_s.p = pstrText;
        m_s.x = m_rc.left;
        m_s.y = m_rc.top;
        m_s.cyLine = LineStartHeight();
        m_right = m_rc.left;
        ::SelectObject(m_hDC, Font()->hFont);
        for (;;) {
            // Only drawing stops at the rectangle's bottom; measuring runs to the end of the text
            // so that Bottom reports the full height.
            if (m_bDraw && m_s.y >= m_rc.bottom) break;
            if (m_bDraw) {
                // The measuring pass runs on a copy of the state and is then undone, leaving only
                // m_cyDraw, the height this line will have; the font is selected again because the
                // DC's selection is not part of TState.
                const TState saved = m_s;
                m_bFinal = false;
                Line();
                m_cyDraw = m_cyLastLine;
                m_s = saved;
                ::SelectObject(m_hDC, Font()->hFont);
            }
            m_bFinal = true;
            const bool bMore = Line();
            m_bottom = std::max(m_bottom, m_s.y);
            // A single line ends after its first line, and also after an ellipsis cut.
            if (!bMore || m_bSingle || m_bStop) break;
        }
    }

    // iLink also counts links beyond the capacity, so the count reported is capped at what was
    // written.
    int LinkCount() const { return std::min(m_s.iLink, m_nLinks); }
    LONG Right() const { return m_right; }
    LONG Bottom() const { return std::max(m_bottom, m_imageBottom); }

private:
    TFontInfo* Font() const { return m_s.fonts.empty() ? m_pBaseFont : m_s.fonts.back(); }
    DWORD Color() const { return m_s.colors.empty() ? m_dwColor : m_s.colors.back(); }
    int Spacing() const { return m_s.spacings.empty() ? 0 : m_s.spacings.back(); }
    int FontHeight(const TFontInfo* pFont) const
    {
        return static_cast<int>(pFont->tm.tmHeight + pFont->tm.tmExternalLeading);
    }
    // A new line starts with the current paragraph spacing plus the current font's height.
    int LineStartHeight() const { return Spacing() + FontHeight(Font()); }
    bool Drawing() const { return m_bDraw && m_bFinal; }
    // Where a piece of height cy goes so that it sits on the line's bottom.
    LONG BaseTop(int cy) const { return m_s.y + (m_bDraw ? m_cyDraw : m_s.cyLine) - cy; }

    void FindHoveredLink()
    {
        const POINT pt = m_pManager->GetMousePos();
        for (int i = 0; i < m_nLinks; ++i) {
            if (::PtInRect(&m_pLinks[i], pt)) {
                m_sHover = m_sLinks[i];
                return;
            }
        }
    }

    // Lays out one line from the current position; false at the end of the text.
    bool Line()
    {
        for (;;) {
            LPCTSTR& p = m_s.p;
            if (!*p) {
                EndLine();
                return false;
            }
            // A newline is consumed with its line; '\r' is skipped so that CRLF text breaks only
            // once.
            if (*p == L'\n') {
                ++p;
                EndLine();
                return true;
            }
            if (*p == L'\r') {
                ++p;
                continue;
            }
            // Inside raw text, tags and escapes are printed literally and only the end marker is
            // recognised.
            if (m_s.bRaw && IsRawEnd(p)) {
                m_s.bRaw = false;
                p += 4;
                continue;
            }
            if (!m_s.bRaw) {
                if (const TCHAR ch = EscapeAt(p)) {
                    // An escape draws one character but consumes all three; when it does not fit,
                    // the line ends and layout goes on with the next line, unless an ellipsis
                    // stopped a single line.
                    if (!Run(&ch, 1, 3)) return !m_bStop;
                    continue;
                }
                TTag tag;
                if (ParseTag(p, tag)) {
                    if (!Tag(tag)) return !m_bStop;
                    continue;
                }
            }
            // A space is a piece of its own; any other piece runs to the next space, line break or
            // tag, so lines break between pieces, and with DT_WORDBREAK inside a piece only after
            // a non-letter.
            LPCTSTR q = p + 1;
            if (*p != L' ') {
                while (*q && *q != L' ' && *q != L'\n' && *q != L'\r' && !StartsSpecial(q, m_s.bRaw))
                    ++q;
            }
            if (!Run(p, static_cast<int>(q - p), static_cast<int>(q - p))) return !m_bStop;
        }
    }

    SIZE Extent(LPCTSTR pstr, int len) const
    {
        SIZE size = {};
        ::GetTextExtentPoint32W(m_hDC, pstr, len, &size);
        return size;
    }

    // How many characters of pstr fit into cx pixels.
    int FitCount(LPCTSTR pstr, int len, int cx) const
    {
        if (cx <= 0) return 0;
        int fit = 0;
        SIZE size = {};
        ::GetTextExtentExPointW(m_hDC, pstr, len, cx, &fit, nullptr, &size);
        return std::clamp(fit, 0, len);
    }

    // Draws a text piece at the pen and moves the pen.
    void Put(LPCTSTR pstr, int len, int cx)
    {
        // Only the final pass of a drawn layout paints; measuring and DT_CALCRECT only advance the
        // pen.
        if (Drawing() && len > 0) {
            LONG x = m_s.x;
            // In multi-line mode DT_CENTER and DT_RIGHT place each piece by its own width against
            // the rectangle rather than at the pen; for a single line, Draw does the alignment by
            // shifting the rectangle.
            if (!m_bSingle && (m_uStyle & DT_CENTER)) {
                x = m_rc.left + (m_rc.right - m_rc.left - cx) / 2;
            } else if (!m_bSingle && (m_uStyle & DT_RIGHT)) {
                x = m_rc.right - cx;
            }
            ::SetTextColor(m_hDC, ToColorRef(Color()));
            // Selected text gets an opaque background in the manager's selection colour; the mode
            // goes back to transparent after every piece.
            if (m_s.bSelected) {
                ::SetBkMode(m_hDC, OPAQUE);
                ::SetBkColor(m_hDC, ToColorRef(m_pManager->GetDefaultSelectedBkColor()));
            }
            ::TextOutW(m_hDC, x, BaseTop(FontHeight(Font())), pstr, len);
            ::SetBkMode(m_hDC, TRANSPARENT);
        }
        m_s.x += cx;
    }

    // A text run (or an escape, which consumes more characters than it draws); false when it ended the line.
    bool Run(LPCTSTR pstr, int len, int consumed)
    {
        const SIZE size = Extent(pstr, len);
        const bool bEllipsis = (m_uStyle & DT_END_ELLIPSIS) != 0;
        // A piece that fits is placed whole. A single line without an ellipsis never breaks: its
        // text runs past the right edge and the clip cuts it.
        if (m_s.x + size.cx <= m_rc.right || (m_bSingle && !bEllipsis)) {
            Put(pstr, len, size.cx);
            m_s.p += consumed;
            return true;
        }
        // As many characters are drawn as leave room for "...", then the rest of the line up to
        // '\n' is skipped unread, so any tags in it are not carried out.
        if (bEllipsis) {
            const int cxDots = Extent(L"...", 3).cx;
            const int fit = FitCount(pstr, len, m_rc.right - m_s.x - cxDots);
            Put(pstr, fit, Extent(pstr, fit).cx);
            Put(L"...", 3, cxDots);
            // The rest of a line cut with an ellipsis is not shown.
            while (*m_s.p && *m_s.p != L'\n')
                ++m_s.p;
            if (m_bSingle) m_bStop = true;
            EndLine();
            return false;
        }
        // A space that does not fit ends the line and is consumed, so the next line does not start
        // with it.
        if (*pstr == L' ') {
            m_s.p += consumed;
            EndLine();
            return false;
        }
        int fit = FitCount(pstr, len, m_rc.right - m_s.x);
        // Word break backs up over trailing ASCII letters. Example: if only "foo-b" of "foo-bar"
        // fits, the cut lands after '-', so "foo-" stays and "bar" moves on. A piece made only of
        // letters moves whole to the next line, unless the pen is at the left edge, where it is
        // split by characters.
        if (fit < len && (m_uStyle & DT_WORDBREAK)) {
            int cut = fit;
            while (cut > 0 && IsAsciiLetter(pstr[cut - 1]))
                --cut;
            fit = cut > 0 ? cut : (m_s.x > m_rc.left ? 0 : fit);
        }
        // At the left edge at least one character is placed, so a rectangle narrower than one
        // character still makes progress instead of ending empty lines forever.
        if (fit == 0 && m_s.x == m_rc.left) fit = 1;
        if (fit > 0) {
            Put(pstr, fit, Extent(pstr, fit).cx);
            // An escape is consumed whole only when its character fit; a partly placed piece
            // resumes at its first character not placed.
            m_s.p += fit == len ? consumed : fit;
        }
        EndLine();
        return false;
    }

    void EndLine()
    {
        // An open link is closed at the line's end and reopened at the start of the next line, so
        // a wrapped link yields one rectangle per line, each counted and given the same target.
        m_right = std::max(m_right, m_s.x);
        if (m_s.bLink) RecordLink();
        // Lets the measuring pass hand the finished line's height to Run.
        m_cyLastLine = m_s.cyLine;
        m_s.y += m_s.cyLine;
        m_s.x = m_rc.left;
        m_s.cyLine = LineStartHeight();
        if (m_s.bLink) StartLink();
    }

    void StartLink()
    {
        m_s.ptLinkStart = POINT{m_s.x, m_s.y};
        // Targets, like rectangles, are written only in the final pass and only within the
        // caller's capacity.
        if (m_bFinal && m_s.iLink < m_nLinks) m_sLinks[m_s.iLink] = m_s.sLink;
    }

    void RecordLink()
    {
        if (!m_bFinal) return;
        if (m_s.iLink < m_nLinks) {
            // When drawing, the measured height of the line can exceed what this pass has seen so
            // far, so the larger of the two is the rectangle's bottom.
            const LONG bottom = m_s.y + (m_bDraw ? std::max(m_cyDraw, m_s.cyLine) : m_s.cyLine);
            m_pLinks[m_s.iLink] = RECT{m_s.ptLinkStart.x, m_s.ptLinkStart.y, m_s.x, bottom};
        }
        ++m_s.iLink;
    }

    void PushFont(TFontInfo* pFont)
    {
        // A null record, or one without a font handle, is ignored and nothing is pushed.
        if (!pFont || !pFont->hFont) return;
        m_s.fonts.push_back(pFont);
        ::SelectObject(m_hDC, pFont->hFont);
        // A larger font raises the current line's height at once.
        m_s.cyLine = std::max(m_s.cyLine, Spacing() + FontHeight(pFont));
    }

    void PopFont()
    {
        if (m_s.fonts.empty()) return;
        const TFontInfo* pPopped = m_s.fonts.back();
        m_s.fonts.pop_back();
        // Leaving italic for an upright font advances the pen by half the space's C width,
        // measured in the italic font that is still selected here, so the next text does not run
        // into the last slanted character.
        if (pPopped->bItalic && !Font()->bItalic) {
            ABC abc = {};
            if (::GetCharABCWidthsW(m_hDC, L' ', L' ', &abc)) m_s.x += std::abs(abc.abcC) / 2;
        }
        ::SelectObject(m_hDC, Font()->hFont);
    }

    // The manager's font of that face, size and style, added when it has none.
    TFontInfo* FindFont(const CSkinString& sFace, int nSize, bool bBold, bool bUnderline, bool bItalic)
    {
        HFONT hFont = m_pManager->GetFont(sFace, nSize, bBold, bUnderline, bItalic);
        if (!hFont) {
            // A free id, so that no variant replaces one still in use.
            int id = CMarkupText::kVariantFontId;
            // An id counts as taken when the record the manager returns for it carries that same
            // id.
            while (id < CMarkupText::kVariantFontId + kMaxVariantIds && m_pManager->GetFontInfo(id)->id == id)
                ++id;
            hFont = m_pManager->AddFont(id, sFace, nSize, bBold, bUnderline, bItalic);
        }
        return hFont ? m_pManager->GetFontInfo(hFont) : nullptr;
    }

    void PushVariant(bool bBold, bool bUnderline, bool bItalic)
    {
        const TFontInfo* pFont = Font();
        // Styles are added to the current font's and never removed: <b> inside <i> gives bold
        // italic in the same face and size.
        PushFont(FindFont(pFont->sFontName, pFont->iSize, pFont->bBold || bBold, pFont->bUnderline || bUnderline,
                          pFont->bItalic || bItalic));
    }

    void PushFontTag(const CSkinString& sArg)
    {
        LPCTSTR p = sArg.GetData();
        // A leading digit selects a font of the manager's table by id, as in "<f 2>".
        if (*p >= L'0' && *p <= L'9') {
            PushFont(m_pManager->GetFontInfo(static_cast<int>(std::wcstol(p, nullptr, 10))));
            return;
        }
        LPCTSTR pEnd = p;
        while (*pEnd && !IsBlank(*pEnd))
            ++pEnd;
        const CSkinString sFace(p, static_cast<int>(pEnd - p));
        LPTSTR pAfter = nullptr;
        long nSize = std::wcstol(pEnd, &pAfter, 10);
        // Example: "Tahoma 12 Bold" gives face Tahoma, size 12, bold. A size that is missing or
        // outside 1 to 1000 becomes 10. The style words are found as substrings anywhere after the
        // face.
        if (pAfter == pEnd || nSize <= 0 || nSize > 1000) nSize = 10;
        CSkinString sStyle(pEnd);
        sStyle.MakeLower();
        PushFont(FindFont(sFace, static_cast<int>(nSize), sStyle.Find(L"bold") >= 0, sStyle.Find(L"underline") >= 0,
                          sStyle.Find(L"italic") >= 0));
    }

    void OpenLink(const CSkinString& sTarget)
    {
        // Hover is decided by target text, so every link whose target matches the hovered one is
        // coloured as hovered.
        const bool bHover = !m_sHover.IsEmpty() && m_sHover == sTarget.GetData();
        // A non-zero caller colour wins over the default link colour, and the hover colour wins
        // over both.
        DWORD dwColor = m_dwColor ? m_dwColor : m_pManager->GetDefaultLinkFontColor();
        if (bHover) dwColor = m_pManager->GetDefaultLinkHoverFontColor();
        m_s.colors.push_back(dwColor);
        if (!Font()->bUnderline) PushVariant(false, true, false);
        m_s.bLink = true;
        m_s.sLink = sTarget;
        StartLink();
    }

    void CloseLink()
    {
        if (m_s.bLink) RecordLink();
        m_s.bLink = false;
        if (!m_s.colors.empty()) m_s.colors.pop_back();
        PopFont();
    }

    // An inline image slice; false when it moved to the next line.
    bool Image(const TTag& tag)
    {
        CSkinString sName;
        CSkinString sResType;
        LPCTSTR pRest = nullptr;
        // With file= or res=, the argument is a drawing descriptor parsed without a manager, and
        // the slice numbers follow its last quote; otherwise the name runs to the first blank.
        if (tag.sArg.Find(L"file='") >= 0 || tag.sArg.Find(L"res='") >= 0) {
            TDrawInfo drawInfo;
            drawInfo.Parse(tag.sArg, nullptr, nullptr);
            sName = drawInfo.sImageName;
            sResType = drawInfo.sResType;
            const int iQuote = tag.sArg.ReverseFind(L'\'');
            pRest = tag.sArg.GetData() + iQuote + 1;
        } else {
            LPCTSTR p = tag.sArg.GetData();
            while (*p && !IsBlank(*p))
                ++p;
            sName = CSkinString(tag.sArg.GetData(), static_cast<int>(p - tag.sArg.GetData()));
            pRest = p;
        }
        LPTSTR pAfter = nullptr;
        // The image is split into nCount equal slices side by side, and slice nIndex is drawn.
        // Example: a 90-pixel wide image with "<i icons.png 3 2>" gives 30-pixel slices and source
        // columns 60 to 90. A count below 1 counts as 1, and an index out of range counts as 0.
        const long nCount = std::max(1L, std::wcstol(pRest, &pAfter, 10));
        long nIndex = std::wcstol(pAfter, nullptr, 10);
        if (nIndex < 0 || nIndex >= nCount) nIndex = 0;
        const TImageInfo* pImage = m_pManager->GetImageEx(sName, sResType.IsEmpty() ? nullptr : sResType.GetData());
        // A missing image, or one narrower than its slice count, is skipped without ending the
        // line.
        if (!pImage || !pImage->hBitmap || pImage->nX < nCount) return true;
        const int cx = pImage->nX / static_cast<int>(nCount);
        const int cy = pImage->nY;
        // A slice that does not fit ends the line, and Tag sends the text back to the tag so that
        // the slice starts the next line; at the left edge or on a single line it is placed
        // anyway.
        if (m_s.x + cx > m_rc.right && m_s.x > m_rc.left && !m_bSingle) return false;
        m_s.cyLine = std::max(m_s.cyLine, cy);
        if (Drawing()) {
            const LONG top = BaseTop(cy);
            const RECT rcDest = {m_s.x, top, m_s.x + cx, top + cy};
            const LONG sx = nIndex * cx;
            CRenderEngine::DrawImage(m_hDC, pImage->hBitmap, rcDest, m_rc, RECT{sx, 0, sx + cx, cy}, RECT{},
                                     pImage->bAlpha);
        }
        // Tracked apart from the line bottoms, since a later <y> tag can set the line lower than
        // the image.
        if (m_bFinal) m_imageBottom = std::max(m_imageBottom, m_s.y + cy);
        m_s.x += cx;
        return true;
    }

    // Carries out a tag at m_s.p; false when it ended the line.
    bool Tag(const TTag& tag)
    {
        // The text moves past the tag before it runs; a slice that must start the next line sends
        // it back to pStart.
        LPCTSTR const pStart = m_s.p;
        m_s.p = tag.pEnd;
        LPCTSTR arg = tag.sArg.GetData();
        if (tag.bClosing) {
            switch (tag.letter) {
                case L'a':
                    CloseLink();
                    break;
                case L'b':
                case L'f':
                case L'i':
                case L'u':
                    PopFont();
                    break;
                case L'c':
                    if (!m_s.colors.empty()) m_s.colors.pop_back();
                    break;
                case L'p':
                    if (!m_s.spacings.empty()) m_s.spacings.pop_back();
                    // Closing a paragraph ends the line only when the pen has left the left edge,
                    // so no empty line is added.
                    if (m_s.x > m_rc.left) return EndLineAt(nullptr);
                    break;
                case L's':
                    m_s.bSelected = false;
                    break;
                default:
                    break;
            }
            return true;
        }
        switch (tag.letter) {
            case L'a':
                OpenLink(tag.sArg);
                break;
            case L'b':
                // Bold, italic and underline push a variant only when the current font lacks that
                // style.
                if (!Font()->bBold) PushVariant(true, false, false);
                break;
            case L'c':
                m_s.colors.push_back(ReadColor(arg));
                break;
            case L'f':
                PushFontTag(tag.sArg);
                break;
            case L'i':
                // <i> without an argument means italics; with an argument it is an image slice.
                if (tag.sArg.IsEmpty()) {
                    if (!Font()->bItalic) PushVariant(false, false, true);
                    break;
                }
                if (!Image(tag)) return EndLineAt(pStart);
                break;
            case L'n':
                // <n> breaks the line, except in single-line mode, where it is ignored.
                if (!m_bSingle) return EndLineAt(nullptr);
                break;
            // The spacing is pushed before the line ends, so the next line starts with it; at the
            // left edge it raises the current line instead.
            case L'p': {
                const bool bEnd = m_s.x > m_rc.left;
                m_s.spacings.push_back(ReadNumber(arg));
                if (bEnd) return EndLineAt(nullptr);
                m_s.cyLine = std::max(m_s.cyLine, LineStartHeight());
                break;
            }
            case L'r':
                m_s.bRaw = true;
                break;
            case L's':
                m_s.bSelected = true;
                break;
            case L'u':
                if (!Font()->bUnderline) PushVariant(false, true, false);
                break;
            case L'x':
                // <x n> moves the pen by n pixels; a negative n moves it left.
                m_s.x += ReadNumber(arg);
                break;
            case L'y':
                // <y n> sets the current line's height outright, so it can also shrink the line.
                m_s.cyLine = ReadNumber(arg);
                break;
            default:
                break;
        }
        return true;
    }

    // Ends the line; the text continues at pResume when given.
    bool EndLineAt(LPCTSTR pResume)
    {
        if (pResume) m_s.p = pResume;
        EndLine();
        return false;
    }

    HDC m_hDC;
    CRenderHost* m_pManager;
    RECT m_rc;
    DWORD m_dwColor;
    // The caller's arrays of link rectangles and targets, written in final passes; m_nLinks is
    // their capacity.
    RECT* m_pLinks;
    CSkinString* m_sLinks;
    int m_nLinks;
    UINT m_uStyle;
    bool m_bDraw;
    bool m_bSingle;
    TFontInfo* m_pBaseFont;
    // Target of the link under the mouse when the run starts, empty when there is none.
    CSkinString m_sHover;
    TState m_s;
    bool m_bFinal = true;  // false while a line is measured before it is drawn
    bool m_bStop = false;  // a single line was cut with an ellipsis
    int m_cyDraw = 0;      // height of the line being drawn
    int m_cyLastLine = 0;
    // Right-most pen position and lowest line end reached, reported back under DT_CALCRECT.
    LONG m_right = 0;
    LONG m_bottom = 0;
    LONG m_imageBottom = 0;
};

}  // namespace

void CMarkupText::Draw(HDC hDC, CRenderHost* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor, RECT* pLinks,
                       CSkinString* sLinks, int& nLinkRects, int iFont, UINT uStyle)
{
    // The count passed in is the arrays' capacity; it is cleared first so that every early return
    // reports no links.
    const int nCapacity = nLinkRects;
    nLinkRects = 0;
    if (!hDC || !pManager || !pstrText || ::IsRectEmpty(&rc)) return;
    const bool bCalc = (uStyle & DT_CALCRECT) != 0;
    RECT rcText = rc;
    // Vertical alignment, and horizontal alignment of a single line, need the text's size first. A
    // measuring call on a rectangle 9999 pixels wide returns it, and because that call has
    // DT_CALCRECT it does not come back here. Example: with rc 40 high and text 16 high,
    // DT_VCENTER moves the top down by 12.
    if ((uStyle & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM)) && !bCalc) {
        RECT rcCalc = {rc.left, rc.top, rc.left + 9999, rc.top + 100};
        int nNone = 0;
        Draw(hDC, pManager, rcCalc, pstrText, dwTextColor, nullptr, nullptr, nNone, iFont, uStyle | DT_CALCRECT);
        const LONG cx = rcCalc.right - rcCalc.left;
        const LONG cy = rcCalc.bottom - rcCalc.top;
        if (uStyle & DT_SINGLELINE) {
            if (uStyle & DT_CENTER) {
                rcText.left += (rc.right - rc.left - cx) / 2;
            } else if (uStyle & DT_RIGHT) {
                rcText.left += rc.right - rc.left - cx;
            }
        }
        if (uStyle & DT_VCENTER) {
            rcText.top += (rc.bottom - rc.top - cy) / 2;
        } else if (uStyle & DT_BOTTOM) {
            rcText.top += rc.bottom - rc.top - cy;
        }
    }
    const CSelectObject keepFont(hDC, ::GetCurrentObject(hDC, OBJ_FONT));
    const int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
    const COLORREF clrOldText = ::GetTextColor(hDC);
    const COLORREF clrOldBk = ::SetBkColor(hDC, ToColorRef(pManager->GetDefaultSelectedBkColor()));
    CLayout layout(hDC, pManager, rcText, dwTextColor, pLinks, sLinks, nCapacity, iFont, uStyle);
    if (bCalc) {
        layout.Run(pstrText);
        // Measuring reports the lowest line or image end, and a right edge no further out than the
        // rectangle given.
        rc.bottom = layout.Bottom();
        rc.right = std::min(rc.right, layout.Right());
    } else {
        CRenderClip clip;
        // Drawing is clipped to the rectangle as given, not to the shifted one, so aligned text
        // that overflows is still cut at rc.
        CRenderClip::GenerateClip(hDC, rc, clip);
        layout.Run(pstrText);
    }
    nLinkRects = layout.LinkCount();
    ::SetBkMode(hDC, nOldMode);
    ::SetTextColor(hDC, clrOldText);
    ::SetBkColor(hDC, clrOldBk);
}

}  // namespace SkinUI
