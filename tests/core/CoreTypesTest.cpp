// The foundation types: string storage and text operations, pointer and value arrays, the string map,
// geometry records and the two scope guards.
#include "base/SkinGeometry.h"
#include "base/SkinString.h"
#include "base/StdPtrArray.h"
#include "base/StdStringPtrMap.h"
#include "base/StdValArray.h"
#include "manager/PaintManagerUI.h"
#include "manager/ScopeGuards.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using SkinUI::CLockWindowUpdateUI;
using SkinUI::CPaintManagerUI;
using SkinUI::CSkinPoint;
using SkinUI::CSkinRect;
using SkinUI::CSkinSize;
using SkinUI::CSkinString;
using SkinUI::CSkinWaitCursor;
using SkinUI::CStdPtrArray;
using SkinUI::CStdStringPtrMap;
using SkinUI::CStdValArray;

namespace {

// A typed null makes calls bind to the wide-text overloads. A bare nullptr could also match the
// ANSI overloads, which one test reaches with an explicit LPCSTR cast.
const LPCTSTR kNullText = nullptr;

// The inline buffer is part of the object, so inline text lies within the object's own bytes.
bool IsInline(const CSkinString& str)
{
    const auto begin = reinterpret_cast<const BYTE*>(&str);
    const auto data = reinterpret_cast<const BYTE*>(str.GetData());
    // Heap storage lies outside the object's own bytes, so any address outside this range means
    // the text is on the heap.
    return data >= begin && data < begin + sizeof(str);
}

// Copies the text into a std::wstring so gtest compares and prints contents rather than pointer
// values.
std::wstring Text(const CSkinString& str)
{
    return str.GetData();
}

std::wstring Repeat(size_t count, wchar_t ch = L'x')
{
    return std::wstring(count, ch);
}

// ---------------------------------------------------------------------------------------------------
// CSkinString storage

TEST(SkinStringStorage, AssignKeepsUpTo62UnitsInline)
{
    // The cases straddle the boundary: up to 62 units stay inside the object, while 63 and more go
    // to the heap.
    const struct {
        size_t length;
        bool inlineStorage;
    } cases[] = {{0, true}, {1, true}, {62, true}, {63, false}, {64, false}, {500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::wstring text = Repeat(c.length);
        CSkinString str;
        str.Assign(text.c_str());
        EXPECT_EQ(IsInline(str), c.inlineStorage);
        EXPECT_EQ(Text(str), text);
        EXPECT_EQ(str.GetLength(), static_cast<int>(c.length));
    }
}

TEST(SkinStringStorage, FreshStringIsEmptyAndInline)
{
    const CSkinString str;
    EXPECT_TRUE(IsInline(str));
    EXPECT_TRUE(str.IsEmpty());
    EXPECT_EQ(str.GetLength(), 0);
}

TEST(SkinStringStorage, ShortAssignReturnsToInlineBuffer)
{
    CSkinString str(Repeat(100).c_str());
    ASSERT_FALSE(IsInline(str));
    // Five units fit inline, so assigning them moves the text from the heap block back into the
    // object.
    str = L"short";
    EXPECT_TRUE(IsInline(str));
    EXPECT_EQ(Text(str), L"short");

    str = Repeat(80).c_str();
    // Empty also returns to inline storage, even from an 80-unit heap text.
    str.Empty();
    EXPECT_TRUE(IsInline(str));
    EXPECT_TRUE(str.IsEmpty());
}

TEST(SkinStringStorage, LongAssignReusesOrGrowsHeapBlock)
{
    CSkinString str(Repeat(300, L'a').c_str());
    str = Repeat(70, L'b').c_str();
    EXPECT_FALSE(IsInline(str));
    EXPECT_EQ(Text(str), Repeat(70, L'b'));
    str = Repeat(1000, L'c').c_str();
    EXPECT_EQ(Text(str), Repeat(1000, L'c'));
}

TEST(SkinStringStorage, AppendPastThresholdMovesToHeapKeepingContent)
{
    // Ten digits plus 52 letters make exactly 62 units, the most that fits inline, so the single
    // appended character has to cross to the heap.
    const std::wstring base = L"0123456789" + Repeat(52, L'y');
    ASSERT_EQ(base.size(), 62u);
    CSkinString str(base.c_str());
    ASSERT_TRUE(IsInline(str));

    str += L'!';
    EXPECT_FALSE(IsInline(str));
    EXPECT_EQ(Text(str), base + L"!");

    str += Repeat(200, L'z').c_str();
    EXPECT_EQ(Text(str), base + L"!" + Repeat(200, L'z'));
}

TEST(SkinStringStorage, AppendDecidesByResultingLength)
{
    CSkinString str;
    str.Append(Repeat(61).c_str());
    str.Append(L"y");
    EXPECT_TRUE(IsInline(str));
    EXPECT_EQ(str.GetLength(), 62);

    // A heap block can hold a short text when the assigned count was padded.
    CSkinString padded;
    // The count of 100 puts this text on the heap, not the 2 units actually copied. The Append
    // below sees a result of only 3 units and moves it back inline.
    padded.Assign(L"ab", 100);
    ASSERT_FALSE(IsInline(padded));
    EXPECT_EQ(Text(padded), L"ab");
    padded.Append(L"c");
    EXPECT_TRUE(IsInline(padded));
    EXPECT_EQ(Text(padded), L"abc");
}

TEST(SkinStringStorage, AssignCopiesCountUnitsAndStopsAtSourceEnd)
{
    CSkinString str;
    str.Assign(L"abcdef", 3);
    EXPECT_EQ(Text(str), L"abc");
    // The copy stops at the source's terminator, so a count of 10 on a 3-unit source reads nothing
    // past it.
    str.Assign(L"abc", 10);
    EXPECT_EQ(Text(str), L"abc");
    str.Assign(L"abc", 0);
    EXPECT_TRUE(str.IsEmpty());
    EXPECT_EQ(Text(CSkinString(L"abcdef", 4)), L"abcd");
}

TEST(SkinStringStorage, SelfReferencesSurviveReallocation)
{
    CSkinString heap(Repeat(70, L'h').c_str());
    // Appending a string to itself doubles 70 units to 140, so the source has to survive a
    // reallocation of the block it lives in.
    heap += heap;
    EXPECT_EQ(Text(heap), Repeat(140, L'h'));
    // Points into its own 140-unit buffer at offset 130, so the last 10 units become the whole
    // text.
    heap = heap.GetData() + 130;
    EXPECT_EQ(Text(heap), Repeat(10, L'h'));

    CSkinString inl(L"abc");
    inl = inl;
    // Appends from index 1 of "abc", giving "abc" + "bc".
    inl.Append(inl.GetData() + 1);
    EXPECT_EQ(Text(inl), L"abcbc");
    // Two units are taken from index 2 of "abcbc", giving "cb", read from the same buffer being
    // overwritten.
    inl.Assign(inl.GetData() + 2, 2);
    EXPECT_EQ(Text(inl), L"cb");
}

TEST(SkinString, CopiesAreIndependent)
{
    // One short text and one of 90 units, so copies are checked in both storage kinds.
    for (const std::wstring& text : {std::wstring(L"tiny"), Repeat(90)}) {
        CSkinString original(text.c_str());
        const CSkinString copy(original);
        CSkinString assigned;
        assigned = original;
        original = L"changed";
        EXPECT_EQ(Text(copy), text);
        EXPECT_EQ(Text(assigned), text);
    }
}

TEST(SkinString, NullTextsActAsEmptyOrNothing)
{
    // A null source gives an empty string, with or without a count.
    EXPECT_TRUE(CSkinString(kNullText).IsEmpty());
    EXPECT_TRUE(CSkinString(kNullText, 5).IsEmpty());

    CSkinString str(L"keep");
    str += kNullText;
    str.Append(kNullText);
    // The ANSI overload gets its own cast so the null goes down that path, not the wide one.
    str += static_cast<LPCSTR>(nullptr);
    EXPECT_EQ(Text(str), L"keep");
    EXPECT_EQ(Text(str + kNullText), L"keep");

    str = kNullText;
    EXPECT_TRUE(str.IsEmpty());
    str = L"again";
    str = static_cast<LPCSTR>(nullptr);
    EXPECT_TRUE(str.IsEmpty());

    // An empty string equals null, a non-empty one is greater, and a search for null gives -1.
    EXPECT_EQ(CSkinString().Compare(kNullText), 0);
    EXPECT_GT(CSkinString(L"a").Compare(kNullText), 0);
    EXPECT_EQ(CSkinString(L"a").Find(kNullText), -1);
}

TEST(SkinString, SingleCharacters)
{
    EXPECT_EQ(Text(CSkinString(L'q')), L"q");
    CSkinString str(Repeat(100).c_str());
    // A single character assigned over a 100-unit heap text goes back inline.
    str = L'z';
    EXPECT_EQ(Text(str), L"z");
    EXPECT_TRUE(IsInline(str));
    str += L'y';
    EXPECT_EQ(Text(str), L"zy");
}

TEST(SkinString, AnsiTextIsConvertedWhole)
{
    CSkinString str;
    str = "plain ascii";
    EXPECT_EQ(Text(str), L"plain ascii");
    str += " + more";
    EXPECT_EQ(Text(str), L"plain ascii + more");

    const std::string longText(150, 'k');
    // The 150 ANSI characters convert to 150 wide units, past the inline limit, so the result
    // lands on the heap.
    str = longText.c_str();
    EXPECT_EQ(Text(str), Repeat(150, L'k'));
    EXPECT_FALSE(IsInline(str));
}

TEST(SkinString, ConcatenationLeavesOperandsAlone)
{
    const CSkinString left(L"left");
    const CSkinString right(L"right");
    EXPECT_EQ(Text(left + right), L"leftright");
    EXPECT_EQ(Text(left + L"+text"), L"left+text");
    EXPECT_EQ(Text(left), L"left");
    EXPECT_EQ(Text(right), L"right");
}

TEST(SkinString, OrdinalComparison)
{
    // Ordinal means by code unit: "B" (0x42) sorts before "a" (0x61), and the unit 0xFF01 sorts
    // after it.
    const struct {
        LPCTSTR a;
        LPCTSTR b;
        int sign;
    } cases[] = {
        {L"abc", L"abc", 0}, {L"abc", L"abd", -1}, {L"abd", L"abc", 1},  {L"ab", L"abc", -1},
        {L"", L"a", -1},     {L"B", L"a", -1},     {L"\xFF01", L"a", 1},
    };
    for (const auto& c : cases) {
        // The case index is the element's offset from the start of the array.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const CSkinString a(c.a);
        const int result = a.Compare(c.b);
        // Only the sign of Compare is fixed; (result > 0) - (result < 0) folds it to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        EXPECT_EQ(a == c.b, c.sign == 0);
        EXPECT_EQ(a != c.b, c.sign != 0);
        EXPECT_EQ(a < c.b, c.sign < 0);
        EXPECT_EQ(a <= c.b, c.sign <= 0);
        EXPECT_EQ(a > c.b, c.sign > 0);
        EXPECT_EQ(a >= c.b, c.sign >= 0);
    }
    EXPECT_TRUE(CSkinString(L"same") == CSkinString(L"same"));
}

TEST(SkinString, CaseInsensitiveComparisonAndConversion)
{
    EXPECT_EQ(CSkinString(L"Hello").CompareNoCase(L"hELLO"), 0);
    EXPECT_LT(CSkinString(L"ABC").CompareNoCase(L"abd"), 0);
    EXPECT_GT(CSkinString(L"b").CompareNoCase(L"A"), 0);

    CSkinString str(L"MiXeD 123");
    // Only letters change; the digits and the space stay as they are.
    str.MakeUpper();
    EXPECT_EQ(Text(str), L"MIXED 123");
    str.MakeLower();
    EXPECT_EQ(Text(str), L"mixed 123");
}

TEST(SkinString, CharacterAccess)
{
    CSkinString str(L"abc");
    EXPECT_EQ(str.GetAt(1), L'b');
    EXPECT_EQ(str[2], L'c');
    // Index 3 equals the length and yields the terminator.
    EXPECT_EQ(str[3], L'\0');
    str.SetAt(1, L'X');
    EXPECT_EQ(Text(str), L"aXc");
    // Writes outside the text would lose the terminator or touch foreign memory.
    str.SetAt(3, L'!');
    // Index 3 (the terminator slot), -1 and 200 are all ignored, as the unchanged text shows.
    str.SetAt(-1, L'!');
    str.SetAt(200, L'!');
    EXPECT_EQ(Text(str), L"aXc");
}

TEST(SkinString, LeftRightMid)
{
    const CSkinString str(L"abcdef");
    // Counts are clamped. Negative or zero lengths give an empty result, and lengths past the end
    // stop at it. A negative Mid start moves to 0, so Mid(-3, 2) is "ab". A count of -1 means to
    // the end, and a start at or past the end gives nothing.
    const struct {
        CSkinString result;
        LPCTSTR expected;
    } cases[] = {
        {str.Left(3), L"abc"},    {str.Left(0), L""},         {str.Left(-2), L""},     {str.Left(99), L"abcdef"},
        {str.Right(2), L"ef"},    {str.Right(99), L"abcdef"}, {str.Right(0), L""},     {str.Right(-1), L""},
        {str.Mid(3, -1), L"def"}, {str.Mid(4, 10), L"ef"},    {str.Mid(6, 1), L""},    {str.Mid(0), L"abcdef"},
        {str.Mid(1, 2), L"bc"},   {str.Mid(2, 0), L""},       {str.Mid(-3, 2), L"ab"}, {str.Mid(50, 2), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(Text(c.result), c.expected);
    }
    // 100 'a' plus "tail" make 104 units, so Right and Mid are also checked on a heap text.
    // Mid(98) keeps two 'a' and the tail.
    const std::wstring longText = Repeat(100, L'a') + L"tail";
    EXPECT_EQ(Text(CSkinString(longText.c_str()).Right(4)), L"tail");
    EXPECT_EQ(Text(CSkinString(longText.c_str()).Mid(98)), L"aatail");
}

TEST(SkinString, FindText)
{
    const CSkinString str(L"abcabc");
    // An empty needle matches at the start itself, even at the length 6. A start past the length
    // or below zero gives -1, as does a needle longer than the text.
    const struct {
        LPCTSTR text;
        int start;
        int expected;
    } cases[] = {
        {L"bc", 0, 1}, {L"bc", 2, 4}, {L"abc", 1, 3}, {L"x", 0, -1},  {L"x", 6, -1},
        {L"", 6, 6},   {L"", 2, 2},   {L"a", 7, -1},  {L"a", -1, -1}, {L"abcabcd", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " from " << c.start);
        EXPECT_EQ(str.Find(c.text, c.start), c.expected);
    }
    EXPECT_EQ(CSkinString().Find(L"a"), -1);
}

TEST(SkinString, FindCharacterRejectsStartAtLength)
{
    const CSkinString str(L"abcabc");
    // Unlike the text search, a start equal to the length 6 gives -1 here, while start 5 still
    // finds the last 'c'.
    const struct {
        TCHAR ch;
        int start;
        int expected;
    } cases[] = {
        {L'c', 0, 2},  {L'c', 3, 5},  {L'c', 5, 5},   {L'a', 4, -1},
        {L'x', 6, -1}, {L'a', 6, -1}, {L'a', -1, -1}, {L'a', 99, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<char>(c.ch) << " from " << c.start);
        EXPECT_EQ(str.Find(c.ch, c.start), c.expected);
    }
    EXPECT_EQ(CSkinString().Find(L'a'), -1);
    // ReverseFind returns the last occurrence: the second 'b', at index 4.
    EXPECT_EQ(str.ReverseFind(L'b'), 4);
    EXPECT_EQ(str.ReverseFind(L'z'), -1);
}

TEST(SkinString, Replace)
{
    // Replace works left to right without overlap and returns the count. "aaa" with "aa" is
    // replaced once, giving "ba", and the "abab" put in for "ab" is not searched again. An empty
    // or null search text changes nothing, and a null replacement deletes the matches.
    const struct {
        LPCTSTR text;
        LPCTSTR from;
        LPCTSTR to;
        int count;
        LPCTSTR expected;
    } cases[] = {
        {L"ab", L"ab", L"abab", 1, L"abab"},     {L"banana", L"a", L"", 3, L"bnn"},
        {L"banana", L"na", L"NA", 2, L"baNANA"}, {L"aaaa", L"aa", L"b", 2, L"bb"},
        {L"aaa", L"aa", L"b", 1, L"ba"},         {L"abc", L"x", L"y", 0, L"abc"},
        {L"abc", L"", L"y", 0, L"abc"},          {L"abc", kNullText, L"y", 0, L"abc"},
        {L"abc", L"b", kNullText, 1, L"ac"},     {L"", L"a", L"b", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        CSkinString str(c.text);
        EXPECT_EQ(str.Replace(c.from, c.to), c.count);
        EXPECT_EQ(Text(str), c.expected);
    }
}

TEST(SkinString, ReplaceCrossesStorageThresholdBothWays)
{
    CSkinString str(Repeat(40).c_str());
    // 40 units doubled to 80 cross to the heap. The second Replace halves them back to 40, which
    // fits inline again.
    EXPECT_EQ(str.Replace(L"x", L"yy"), 40);
    EXPECT_EQ(Text(str), Repeat(80, L'y'));
    EXPECT_FALSE(IsInline(str));
    EXPECT_EQ(str.Replace(L"yy", L"z"), 40);
    EXPECT_EQ(Text(str), Repeat(40, L'z'));
    EXPECT_TRUE(IsInline(str));
}

TEST(SkinString, FormatHasNoLengthLimit)
{
    CSkinString str;
    // Format returns the resulting length: "42-abc--7" is 9 units.
    EXPECT_EQ(str.Format(L"%d-%s-%ld", 42, L"abc", -7L), 9);
    EXPECT_EQ(Text(str), L"42-abc--7");

    const std::wstring longText = Repeat(1000, L'w');
    // 1000 units plus the two brackets give 1002, so the result is sized to whatever the text
    // needs.
    EXPECT_EQ(str.Format(L"<%s>", longText.c_str()), 1002);
    EXPECT_EQ(Text(str), L"<" + longText + L">");

    EXPECT_EQ(str.Format(L"%s", L""), 0);
    EXPECT_TRUE(str.IsEmpty());

    str = L"unchanged";
    // A null format returns -1 and leaves the text as it was.
    EXPECT_EQ(str.Format(kNullText), -1);
    EXPECT_EQ(Text(str), L"unchanged");
}

TEST(SkinString, SmallFormatCutsAt63Units)
{
    // The cut is at 63 units. 63 still fits and returns 63, while 64 and 300 keep only the first
    // 63 units and return a negative value.
    const struct {
        size_t length;
        bool cut;
    } cases[] = {{0, false}, {10, false}, {62, false}, {63, false}, {64, true}, {300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::wstring text = Repeat(c.length, L's');
        CSkinString str;
        const int result = str.SmallFormat(L"%s", text.c_str());
        EXPECT_EQ(Text(str), text.substr(0, 63));
        if (c.cut) {
            EXPECT_LT(result, 0);
        } else {
            EXPECT_EQ(result, static_cast<int>(c.length));
        }
    }
    CSkinString number;
    EXPECT_EQ(number.SmallFormat(L"%d,%d", -5, 17), 5);
    EXPECT_EQ(Text(number), L"-5,17");
}

// ---------------------------------------------------------------------------------------------------
// CStdPtrArray

size_t PtrCapacity(CStdPtrArray& array)
{
    // The slot count is the size of the allocation behind GetData divided by a pointer's size. No
    // block counts as zero capacity.
    return array.GetData() != nullptr ? _msize(array.GetData()) / sizeof(LPVOID) : 0;
}

// Distinct fake pointers; the arrays never dereference them.
LPVOID Item(INT_PTR n)
{
    return reinterpret_cast<LPVOID>(0x1000 + n * 16);
}

// Snapshots the items so whole contents compare as one vector.
std::vector<LPVOID> Items(const CStdPtrArray& array)
{
    std::vector<LPVOID> items;
    for (int i = 0; i < array.GetSize(); ++i) {
        items.push_back(array.GetAt(i));
    }
    return items;
}

// The block grows when an Add would fill its last slot. The first Add allocates 11; the eleventh
// Add finds 10 of 11 slots used and doubles to 22.
TEST(StdPtrArray, CapacityGrowsTo11ThenDoubles)
{
    CStdPtrArray array;
    EXPECT_EQ(PtrCapacity(array), 0u);
    ASSERT_TRUE(array.Add(Item(0)));
    EXPECT_EQ(PtrCapacity(array), 11u);
    for (int i = 1; i < 10; ++i) {
        ASSERT_TRUE(array.Add(Item(i)));
    }
    EXPECT_EQ(PtrCapacity(array), 11u);
    ASSERT_TRUE(array.Add(Item(10)));
    EXPECT_EQ(array.GetSize(), 11);
    EXPECT_EQ(PtrCapacity(array), 22u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(array[i], Item(i));
    }
}

TEST(StdPtrArray, PreallocationReservesSlots)
{
    // Preallocation reserves 5 slots. The fifth Add then doubles them to 10, as the eleventh does
    // for 11.
    CStdPtrArray array(5);
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(PtrCapacity(array), 5u);
    for (int i = 0; i < 4; ++i) {
        array.Add(Item(i));
    }
    EXPECT_EQ(PtrCapacity(array), 5u);
    array.Add(Item(4));
    EXPECT_EQ(PtrCapacity(array), 10u);
}

TEST(StdPtrArray, OutOfRangeIndicesAreRejected)
{
    CStdPtrArray array;
    array.Add(Item(0));
    array.Add(Item(1));
    for (int index : {-1, 2, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(array.GetAt(index), nullptr);
        EXPECT_EQ(array[index], nullptr);
        EXPECT_FALSE(array.SetAt(index, Item(9)));
        EXPECT_FALSE(array.Remove(index));
    }
    // InsertAt accepts 0 up to the size, so 3 on a 2-item array is refused like -1.
    EXPECT_FALSE(array.InsertAt(-1, Item(9)));
    EXPECT_FALSE(array.InsertAt(3, Item(9)));
    EXPECT_EQ(Items(array), (std::vector<LPVOID>{Item(0), Item(1)}));
    EXPECT_EQ(CStdPtrArray().GetAt(0), nullptr);
}

TEST(StdPtrArray, InsertSetRemoveKeepOrder)
{
    CStdPtrArray array;
    // Inserting at the current size appends. The array builds as 1, then 3, then 2 between them
    // and 0 in front.
    EXPECT_TRUE(array.InsertAt(0, Item(1)));
    EXPECT_TRUE(array.InsertAt(1, Item(3)));
    EXPECT_TRUE(array.InsertAt(1, Item(2)));
    EXPECT_TRUE(array.InsertAt(0, Item(0)));
    EXPECT_EQ(Items(array), (std::vector<LPVOID>{Item(0), Item(1), Item(2), Item(3)}));

    EXPECT_TRUE(array.SetAt(2, Item(7)));
    EXPECT_TRUE(array.Remove(0));
    EXPECT_EQ(Items(array), (std::vector<LPVOID>{Item(1), Item(7), Item(3)}));
    EXPECT_TRUE(array.Remove(Item(3)));
    EXPECT_FALSE(array.Remove(Item(3)));
    EXPECT_EQ(Items(array), (std::vector<LPVOID>{Item(1), Item(7)}));
    EXPECT_EQ(array.Find(Item(7)), 1);
    EXPECT_EQ(array.Find(Item(3)), -1);
}

TEST(StdPtrArray, FindReturnsFirstOccurrence)
{
    CStdPtrArray array;
    array.Add(Item(5));
    array.Add(Item(6));
    array.Add(Item(5));
    EXPECT_EQ(array.Find(Item(5)), 0);
    EXPECT_EQ(array.Find(nullptr), -1);
}

TEST(StdPtrArray, IndexMapFollowsEveryChange)
{
    CStdPtrArray array;
    array.Add(Item(100));
    array.SetSaveIndexMap(true);
    // Switching the map on does not record items already present.
    EXPECT_EQ(array.FindInMap(Item(100)), -1);
    // With the map on, Find also answers from the map, so even the item present before the switch
    // is not found.
    EXPECT_EQ(array.Find(Item(100)), -1);

    for (int i = 0; i < 30; ++i) {
        array.Add(Item(i));
    }
    // The list starts as Item(100) then Item(0)..Item(29). After 50 is inserted at 1, index 5
    // holds Item(3) and is removed. Index 10 then holds Item(9), which 51 overwrites, so Item(3),
    // Item(9) and Item(20) end up gone.
    array.InsertAt(1, Item(50));
    array.Remove(5);
    array.SetAt(10, Item(51));
    array.Remove(Item(20));
    array.InsertAt(3, Item(52));
    const std::vector<LPVOID> items = Items(array);
    // Starts at 1 because Item(100) at index 0 was never mapped.
    for (size_t i = 1; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(array.FindInMap(items[i]), static_cast<int>(i));
        EXPECT_EQ(array.Find(items[i]), static_cast<int>(i));
    }
    EXPECT_EQ(array.FindInMap(Item(3)), -1);
    EXPECT_EQ(array.FindInMap(Item(9)), -1);
    EXPECT_EQ(array.FindInMap(Item(20)), -1);

    // Empty clears the map as well.
    array.Empty();
    EXPECT_EQ(array.FindInMap(Item(0)), -1);
}

TEST(StdPtrArray, ResizeHoldsNullItems)
{
    CStdPtrArray array;
    array.Add(Item(1));
    // Resize drops the contents: all three slots read null, including the one that held Item(1),
    // and the block holds exactly 3.
    array.Resize(3);
    EXPECT_EQ(array.GetSize(), 3);
    EXPECT_EQ(PtrCapacity(array), 3u);
    EXPECT_EQ(Items(array), (std::vector<LPVOID>{nullptr, nullptr, nullptr}));
    // With 3 of 3 slots used, this Add doubles the block to 6.
    array.Add(Item(2));
    EXPECT_EQ(PtrCapacity(array), 6u);
    EXPECT_EQ(array.GetAt(3), Item(2));

    array.Resize(0);
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.GetData(), nullptr);
}

TEST(StdPtrArray, EmptyFreesBlock)
{
    CStdPtrArray array;
    array.Add(Item(1));
    array.Empty();
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.GetData(), nullptr);
    array.Add(Item(2));
    // After Empty the next Add starts over at 11 slots.
    EXPECT_EQ(PtrCapacity(array), 11u);
}

TEST(StdPtrArray, CopyAddsItemsButNotIndexMapSetting)
{
    CStdPtrArray source;
    source.SetSaveIndexMap(true);
    for (int i = 0; i < 15; ++i) {
        source.Add(Item(i));
    }
    // The copy takes every item but starts with the map off, so FindInMap finds nothing while the
    // linear Find still does. Removing from the copy leaves the source's 15 items.
    CStdPtrArray copy(source);
    EXPECT_EQ(Items(copy), Items(source));
    EXPECT_EQ(copy.FindInMap(Item(3)), -1);
    EXPECT_EQ(copy.Find(Item(3)), 3);
    copy.Remove(0);
    EXPECT_EQ(source.GetSize(), 15);
}

// ---------------------------------------------------------------------------------------------------
// CStdValArray

struct Sample {
    // Fields of mixed size and a char array check that every field of an element survives the
    // copy; tag holds "abcd" plus its terminator.
    int id;
    double value;
    char tag[5];
};

TEST(StdValArray, CopiesElementsInAndOut)
{
    CStdValArray array(sizeof(Sample));
    Sample sample = {1, 2.5, "abcd"};
    ASSERT_TRUE(array.Add(&sample));
    // Changing sample after each Add leaves the stored elements alone, so Add copies the element.
    sample.id = 2;
    ASSERT_TRUE(array.Add(&sample));
    sample.id = 3;
    ASSERT_TRUE(array.Add(&sample));
    EXPECT_EQ(array.GetSize(), 3);
    EXPECT_EQ(static_cast<Sample*>(array.GetAt(0))->id, 1);
    EXPECT_STREQ(static_cast<Sample*>(array[2])->tag, "abcd");
    EXPECT_EQ(static_cast<Sample*>(array.GetData())[1].id, 2);

    // Removing index 0 shifts the later elements down.
    EXPECT_TRUE(array.Remove(0));
    EXPECT_EQ(static_cast<Sample*>(array.GetAt(0))->id, 2);
    EXPECT_EQ(static_cast<Sample*>(array.GetAt(1))->id, 3);
    EXPECT_FALSE(array.Add(nullptr));
}

TEST(StdValArray, OutOfRangeIndicesAreRejected)
{
    CStdValArray array(sizeof(int));
    const int value = 7;
    array.Add(&value);
    for (int index : {-1, 1, 50}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(array.GetAt(index), nullptr);
        EXPECT_EQ(array[index], nullptr);
        EXPECT_FALSE(array.Remove(index));
    }
    EXPECT_EQ(array.GetSize(), 1);
}

TEST(StdValArray, GrowsLikePointerArrayAndEmptyKeepsBlock)
{
    CStdValArray array(sizeof(int));
    for (int i = 0; i < 11; ++i) {
        array.Add(&i);
        // Same growth as the pointer array: 11 slots until the eleventh Add, then 22.
        EXPECT_EQ(_msize(array.GetData()) / sizeof(int), i < 10 ? 11u : 22u) << i;
    }
    const LPVOID block = array.GetData();
    // Unlike the pointer array, Empty keeps the block, and the next Add reuses it.
    array.Empty();
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.GetAt(0), nullptr);
    const int value = 42;
    array.Add(&value);
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(*static_cast<int*>(array.GetAt(0)), 42);
}

// ---------------------------------------------------------------------------------------------------
// CStdStringPtrMap

// The map's documented hash, written out independently so bucket placement can be predicted.
UINT ReferenceBucket(const std::wstring& key, UINT buckets)
{
    // Folds from the last unit to the first as h = h * 33 + unit, wrapping at 32 bits. For "ab"
    // that is 98, then 98 * 33 + 97 = 3331, and 3331 % 83 = 11. "ba" gives 3299 % 83 = 62.
    UINT h = 0;
    for (auto it = key.rbegin(); it != key.rend(); ++it) {
        h = h * 33 + *it;
    }
    return h % buckets;
}

std::vector<std::wstring> KeysInOrder(const CStdStringPtrMap& map)
{
    // Lists the keys in the order GetAt enumerates them.
    std::vector<std::wstring> keys;
    for (int i = 0; i < map.GetSize(); ++i) {
        keys.push_back(map.GetAt(i));
    }
    return keys;
}

// Keys that fall into distinct buckets come back ordered from the last bucket to the first.
std::vector<std::wstring> ExpectedOrder(std::vector<std::wstring> keys, UINT buckets)
{
    // Sorting by bucket only fixes the order when no two keys share a bucket, which each test
    // using this asserts or arranges first.
    std::sort(keys.begin(), keys.end(), [buckets](const std::wstring& a, const std::wstring& b) {
        return ReferenceBucket(a, buckets) > ReferenceBucket(b, buckets);
    });
    return keys;
}

TEST(StdStringPtrMap, KeysHashFromLastUnitToFirst)
{
    // "ab" and "ba" land in buckets 11 and 62 of 83 only if folded from the end.
    const std::vector<std::wstring> keys = {L"ab", L"ba", L"name", L"btn_Install"};
    ASSERT_EQ(ReferenceBucket(L"ab", 83), 11u);
    std::set<UINT> buckets;
    for (const auto& key : keys) {
        buckets.insert(ReferenceBucket(key, 83));
    }
    // Distinct buckets make the expected order unique, so a different hash would show up as a
    // different order.
    ASSERT_EQ(buckets.size(), keys.size());

    CStdStringPtrMap map;
    int value = 0;
    for (const auto& key : keys) {
        ASSERT_TRUE(map.Insert(key.c_str(), &value));
    }
    EXPECT_EQ(KeysInOrder(map), ExpectedOrder(keys, 83));
}

TEST(StdStringPtrMap, BucketCountIsAtLeast16)
{
    // Single-unit keys hash to their code: 'a', 'e' and 'p' are in distinct buckets of 16 but not of 5.
    const std::vector<std::wstring> keys = {L"a", L"e", L"p"};
    // As single units, 97 % 16 = 1, 101 % 16 = 5 and 112 % 16 = 0, while modulo 5 both 97 and 112
    // give 2. Asking for 5, 0 or -3 buckets still has to give the order of 16.
    for (int requested : {5, 0, -3}) {
        SCOPED_TRACE(requested);
        CStdStringPtrMap map(requested);
        int value = 0;
        for (const auto& key : keys) {
            ASSERT_TRUE(map.Insert(key.c_str(), &value));
        }
        EXPECT_EQ(KeysInOrder(map), ExpectedOrder(keys, 16));
    }
}

TEST(StdStringPtrMap, InsertKeepsFirstValueSetReplaces)
{
    CStdStringPtrMap map;
    int first = 1;
    int second = 2;
    int third = 3;
    EXPECT_TRUE(map.Insert(L"key", &first));
    // A second Insert of the same key fails and keeps the first value.
    EXPECT_FALSE(map.Insert(L"key", &second));
    EXPECT_EQ(map.Find(L"key"), &first);

    // Set returns the value it replaced, or null when the key was new.
    EXPECT_EQ(map.Set(L"key", &second), &first);
    EXPECT_EQ(map.Find(L"key"), &second);
    EXPECT_EQ(map.Set(L"other", &third), nullptr);
    EXPECT_EQ(map.Find(L"other"), &third);
    EXPECT_EQ(map.GetSize(), 2);
}

TEST(StdStringPtrMap, KeysAreCaseSensitiveCopies)
{
    CStdStringPtrMap map;
    int value = 0;
    {
        CSkinString key(L"Name");
        map.Insert(key, &value);
        // Changing the source after Insert leaves the stored key alone, so the map keeps its own
        // copy.
        key = L"changed";
    }
    EXPECT_EQ(map.Find(L"Name"), &value);
    EXPECT_EQ(map.Find(L"name"), nullptr);
    EXPECT_EQ(map.Find(L"NAME"), nullptr);

    const std::wstring longKey = Repeat(200, L'k');
    map.Insert(longKey.c_str(), &value);
    EXPECT_EQ(map.Find(longKey.c_str()), &value);
    // The 199-unit suffix of the 200-unit heap key is not a match.
    EXPECT_EQ(map.Find(longKey.substr(1).c_str()), nullptr);
}

TEST(StdStringPtrMap, NullKeyIsTheEmptyKey)
{
    CStdStringPtrMap map;
    int value = 0;
    // A null key is stored as the empty key, so inserting "" afterwards is a duplicate.
    EXPECT_TRUE(map.Insert(kNullText, &value));
    EXPECT_EQ(map.Find(L""), &value);
    EXPECT_FALSE(map.Insert(L"", &value));
    EXPECT_TRUE(map.Remove(kNullText));
    EXPECT_EQ(map.GetSize(), 0);
}

TEST(StdStringPtrMap, ResizeToZeroLeavesNoBuckets)
{
    CStdStringPtrMap map;
    int value = 0;
    map.Insert(L"a", &value);
    // With no buckets every call fails. Insert returns false, Set returns the pointer it was given
    // but stores nothing, and Find, Remove and GetAt find nothing.
    map.Resize(0);
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.Find(L"a"), nullptr);
    EXPECT_FALSE(map.Insert(L"a", &value));
    EXPECT_EQ(map.Set(L"a", &value), &value);
    EXPECT_EQ(map.Find(L"a"), nullptr);
    EXPECT_FALSE(map.Remove(L"a"));
    EXPECT_EQ(map.GetAt(0), nullptr);
    // RemoveAll and a negative Resize do not restore buckets, unlike the constructor, which raises
    // 0 and -3 to 16. A positive Resize does restore them.
    map.RemoveAll();
    EXPECT_FALSE(map.Insert(L"a", &value));

    map.Resize(-4);
    EXPECT_FALSE(map.Insert(L"a", &value));
    map.Resize(3);
    EXPECT_TRUE(map.Insert(L"a", &value));
}

TEST(StdStringPtrMap, ResizeAndRemoveAllDropEntries)
{
    CStdStringPtrMap map;
    int value = 0;
    map.Insert(L"a", &value);
    map.Insert(L"b", &value);
    map.RemoveAll();
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.Find(L"a"), nullptr);
    EXPECT_TRUE(map.Insert(L"a", &value));

    // Resizing to 100 also drops every entry.
    map.Resize(100);
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.Find(L"a"), nullptr);
}

TEST(StdStringPtrMap, RemoveUnlinksOnlyThatEntry)
{
    CStdStringPtrMap map(16);
    int values[4] = {};
    // Single-unit keys hash to their code, so these four share the chain of bucket 1 of 16.
    const LPCTSTR keys[] = {L"a", L"q", L"\x0081", L"\x0091"};
    // 'a' is 97, 'q' 113, 0x81 is 129 and 0x91 is 145, each 1 modulo 16. New nodes go to the head,
    // so the chain reads 0x91, 0x81, q, a, and the removals take a middle node, then the head,
    // then the tail.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(ReferenceBucket(keys[i], 16), 1u);
        map.Insert(keys[i], &values[i]);
    }
    for (LPCTSTR key : {L"q", L"\x0091", L"a"}) {
        EXPECT_TRUE(map.Remove(key));
        EXPECT_FALSE(map.Remove(key));
        EXPECT_EQ(map.Find(key), nullptr);
    }
    EXPECT_EQ(map.GetSize(), 1);
    EXPECT_EQ(map.Find(L"\x0081"), &values[2]);
    EXPECT_EQ(KeysInOrder(map), std::vector<std::wstring>{L"\x0081"});
}

TEST(StdStringPtrMap, FindMovesHitToChainHead)
{
    CStdStringPtrMap map(16);
    int a = 0;
    int q = 0;
    map.Insert(L"a", &a);
    map.Insert(L"q", &q);
    // New nodes go to the head of the shared chain.
    EXPECT_EQ(KeysInOrder(map), (std::vector<std::wstring>{L"q", L"a"}));
    // Passing false looks the key up without moving its node.
    EXPECT_EQ(map.Find(L"a", false), &a);
    EXPECT_EQ(KeysInOrder(map), (std::vector<std::wstring>{L"q", L"a"}));
    // The default lookup moves the hit to the head of its chain, which GetAt's order shows.
    EXPECT_EQ(map.Find(L"a"), &a);
    EXPECT_EQ(KeysInOrder(map), (std::vector<std::wstring>{L"a", L"q"}));
    EXPECT_EQ(map.Find(L"q"), &q);
    EXPECT_EQ(KeysInOrder(map), (std::vector<std::wstring>{L"q", L"a"}));
}

TEST(StdStringPtrMap, GetAtWithFindVisitsEveryEntryOnce)
{
    CStdStringPtrMap map(16);
    std::vector<int> values(300);
    // 300 keys in 16 buckets give long chains, and each Find inside the loop reorders one chain
    // while GetAt walks them.
    for (int i = 0; i < 300; ++i) {
        map.Insert((L"key" + std::to_wstring(i)).c_str(), &values[i]);
    }
    std::multiset<std::wstring> visited;
    for (int i = 0; i < map.GetSize(); ++i) {
        const LPCTSTR key = map.GetAt(i);
        ASSERT_NE(key, nullptr);
        visited.insert(key);
        EXPECT_NE(map.Find(key), nullptr);
    }
    // The multiset keeps duplicates, so 300 entries with 300 distinct keys means no key was seen
    // twice or skipped.
    EXPECT_EQ(visited.size(), 300u);
    EXPECT_EQ(std::set<std::wstring>(visited.begin(), visited.end()).size(), 300u);
    EXPECT_EQ(map.GetAt(-1), nullptr);
    EXPECT_EQ(map.GetAt(300), nullptr);
    EXPECT_EQ(map[300], nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Geometry

static_assert(sizeof(CSkinPoint) == sizeof(POINT) && std::is_base_of<POINT, CSkinPoint>::value, "");
// Like the point check above, each geometry type derives from its Win32 record and adds no size,
// so it can be passed wherever that record is expected.
static_assert(sizeof(CSkinSize) == sizeof(SIZE) && std::is_base_of<SIZE, CSkinSize>::value, "");
static_assert(sizeof(CSkinRect) == sizeof(RECT) && std::is_base_of<RECT, CSkinRect>::value, "");

// Four separate checks, so a failure names the edge that differs.
void ExpectRect(const RECT& rc, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(rc.left, left);
    EXPECT_EQ(rc.top, top);
    EXPECT_EQ(rc.right, right);
    EXPECT_EQ(rc.bottom, bottom);
}

TEST(SkinGeometry, DefaultsAreZero)
{
    const CSkinPoint pt;
    const CSkinSize sz;
    const CSkinRect rc;
    EXPECT_EQ(pt.x | pt.y | sz.cx | sz.cy, 0);
    EXPECT_TRUE(rc.IsNull());
}

TEST(SkinGeometry, PointFromLParamIsSignExtended)
{
    // Each word is read as a signed 16-bit value: 0xFFFF gives -1, 0x8000 gives -32768 and 0xFFFE
    // gives -2.
    const struct {
        LPARAM lParam;
        LONG x;
        LONG y;
    } cases[] = {
        {MAKELPARAM(0xFFFF, 0), -1, 0},
        {MAKELPARAM(5, 7), 5, 7},
        {MAKELPARAM(0x8000, 0xFFFE), -32768, -2},
        {MAKELPARAM(0x7FFF, 0x7FFF), 32767, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lParam);
        const CSkinPoint pt(c.lParam);
        EXPECT_EQ(pt.x, c.x);
        EXPECT_EQ(pt.y, c.y);
    }
}

TEST(SkinGeometry, RectFromString)
{
    // Any non-number character separates fields, and an empty field between two commas reads as 0.
    // Missing fields become 0 and fields past four are ignored. Text without digits still succeeds
    // with zeros, while empty or null text fails; in every case the starting 9s are replaced.
    const struct {
        LPCTSTR text;
        bool ok;
        LONG l, t, r, b;
    } cases[] = {
        {L"1,2,3,4", true, 1, 2, 3, 4},   {L"-10 20;30x-40", true, -10, 20, 30, -40},
        {L"1,2", true, 1, 2, 0, 0},       {L"1,2,", true, 1, 2, 0, 0},
        {L"7", true, 7, 0, 0, 0},         {L"1,,2,3", true, 1, 0, 2, 3},
        {L"1,2,3,4,5", true, 1, 2, 3, 4}, {L"abc", true, 0, 0, 0, 0},
        {L"", false, 0, 0, 0, 0},         {kNullText, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        CSkinRect rc(9, 9, 9, 9);
        EXPECT_EQ(rc.FromString(c.text), c.ok);
        ExpectRect(rc, c.l, c.t, c.r, c.b);
    }
    ExpectRect(CSkinRect(L"5,6,7,8"), 5, 6, 7, 8);
}

TEST(SkinGeometry, ParsingStopsAtTerminator)
{
    // The numbers after the terminator must not be read.
    const wchar_t buffer[] =
        L"1,2\0"
        L"8,9,10";
    ExpectRect(CSkinRect(buffer), 1, 2, 0, 0);
    const wchar_t single[] =
        L"3\0"
        L"4";
    // The point and the size also stop at "3", leaving their second value 0.
    const CSkinPoint pt(single);
    EXPECT_EQ(pt.x, 3);
    EXPECT_EQ(pt.y, 0);
    const CSkinSize sz(single);
    EXPECT_EQ(sz.cx, 3);
    EXPECT_EQ(sz.cy, 0);
}

TEST(SkinGeometry, PointAndSizeFromString)
{
    CSkinPoint pt(4, 4);
    EXPECT_TRUE(pt.FromString(L"-3,8"));
    EXPECT_EQ(pt.x, -3);
    EXPECT_EQ(pt.y, 8);
    // A failed parse still zeroes the point, replacing the earlier 4,4.
    EXPECT_FALSE(pt.FromString(L""));
    EXPECT_EQ(pt.x | pt.y, 0);

    CSkinSize sz(4, 4);
    // An 'x' separator works as well as a comma.
    EXPECT_TRUE(sz.FromString(L"640x480"));
    EXPECT_EQ(sz.cx, 640);
    EXPECT_EQ(sz.cy, 480);
    EXPECT_FALSE(sz.FromString(kNullText));
    EXPECT_EQ(sz.cx | sz.cy, 0);
}

TEST(SkinGeometry, ToStringRoundTrips)
{
    EXPECT_EQ(Text(CSkinPoint(-1, 5).ToString()), L"-1,5");
    EXPECT_EQ(Text(CSkinSize(640, 480).ToString()), L"640,480");
    // The lowest LONG is written as -2147483647L - 1 because 2147483648 alone does not fit a LONG.
    // Both extremes have to survive the text round trip.
    const CSkinRect rc(-2147483647L - 1, 0, 2147483647L, -7);
    EXPECT_EQ(Text(rc.ToString()), L"-2147483648,0,2147483647,-7");
    const CSkinRect back(rc.ToString());
    EXPECT_TRUE(::EqualRect(&rc, &back));
}

TEST(SkinGeometry, SizeFromRect)
{
    const RECT rc = {10, 20, 15, 60};
    const CSkinSize sz(rc);
    EXPECT_EQ(sz.cx, 5);
    EXPECT_EQ(sz.cy, 40);
}

TEST(SkinGeometry, RectArithmetic)
{
    CSkinRect rc(10, 20, 30, 60);
    EXPECT_EQ(rc.GetWidth(), 20);
    EXPECT_EQ(rc.GetHeight(), 40);
    rc.Offset(5, -5);
    ExpectRect(rc, 15, 15, 35, 55);
    // Inflate moves each side out by 2 and 3 and Deflate moves them back. ResetOffset then shifts
    // the rect to the origin, keeping its 20 by 40 size.
    rc.Inflate(2, 3);
    ExpectRect(rc, 13, 12, 37, 58);
    rc.Deflate(2, 3);
    ExpectRect(rc, 15, 15, 35, 55);
    rc.ResetOffset();
    ExpectRect(rc, 0, 0, 20, 40);
    EXPECT_FALSE(rc.IsNull());
    rc.Empty();
    EXPECT_TRUE(rc.IsNull());

    CSkinRect reversed(30, 40, 10, 20);
    reversed.Normalize();
    ExpectRect(reversed, 10, 20, 30, 40);

    // The centre is (-3 + 0) / 2 = -1, by integer division toward zero, and (0 + 5) / 2 = 2.
    const CSkinPoint center = CSkinRect(-3, 0, 0, 5).CenterPoint();
    EXPECT_EQ(center.x, -1);
    EXPECT_EQ(center.y, 2);
}

TEST(SkinGeometry, JoinUnionIntersect)
{
    CSkinRect joined(0, 0, 0, 0);
    joined.Join(CSkinRect(5, 5, 10, 10));
    // Join does not skip empty rectangles, unlike Union.
    ExpectRect(joined, 0, 0, 10, 10);

    CSkinRect united(0, 0, 0, 0);
    united.Union(CSkinRect(5, 5, 10, 10));
    ExpectRect(united, 5, 5, 10, 10);
    // The second Union takes the smallest left and top and the largest right and bottom: -1, 5,
    // 10, 20.
    united.Union(CSkinRect(-1, 7, 3, 20));
    ExpectRect(united, -1, 5, 10, 20);

    CSkinRect cut;
    EXPECT_NE(cut.IntersectRect(CSkinRect(0, 0, 10, 10), CSkinRect(5, 2, 20, 8)), 0);
    ExpectRect(cut, 5, 2, 10, 8);
    // Rects that only touch at x = 10 do not intersect: the result is 0 and the output is empty.
    EXPECT_EQ(cut.IntersectRect(CSkinRect(0, 0, 10, 10), CSkinRect(10, 0, 20, 10)), 0);
    EXPECT_TRUE(::IsRectEmpty(&cut));

    CSkinRect self(0, 0, 10, 10);
    // The rect may be one of its own sources.
    EXPECT_NE(self.IntersectRect(self, CSkinRect(2, 2, 20, 20)), 0);
    ExpectRect(self, 2, 2, 10, 10);
}

TEST(SkinGeometry, AlignRect)
{
    // A centred axis runs from the parent's midpoint minus half the size to the midpoint plus
    // half, with the half rounded down. A 5-wide rect in 0..20 centres on 10 with half 2, giving
    // 8..12; a 30-wide one in 0..10 gives -10..20. An axis without its flag takes the parent's
    // left or top edge and keeps its size.
    const struct {
        CSkinRect rc;
        RECT parent;
        UINT flags;
        LONG l, t, r, b;
    } cases[] = {
        {CSkinRect(0, 0, 5, 3), {0, 0, 20, 10}, DT_CENTER, 8, 0, 12, 3},
        {CSkinRect(0, 0, 6, 4), {0, 0, 20, 10}, DT_CENTER | DT_VCENTER, 7, 3, 13, 7},
        {CSkinRect(0, 0, 5, 3), {0, 0, 20, 10}, DT_VCENTER, 0, 4, 5, 6},
        {CSkinRect(50, 60, 55, 63), {100, 200, 120, 210}, 0, 100, 200, 105, 203},
        {CSkinRect(0, 0, 4, 2), {10, 10, 21, 21}, DT_CENTER | DT_VCENTER, 13, 14, 17, 16},
        {CSkinRect(0, 0, 30, 2), {0, 0, 10, 10}, DT_CENTER, -10, 0, 20, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        CSkinRect rc = c.rc;
        rc.AlignRect(c.parent, c.flags);
        ExpectRect(rc, c.l, c.t, c.r, c.b);
    }
}

TEST(SkinGeometry, UsableAsWin32Records)
{
    // Win32 calls take the object directly, and the point converts to POINT for PtInRect.
    CSkinRect rc(1, 2, 3, 4);
    ::SetRect(&rc, 10, 20, 30, 40);
    ExpectRect(rc, 10, 20, 30, 40);
    const RECT& plain = rc;
    EXPECT_EQ(plain.right, 30);
    CSkinPoint pt(15, 25);
    EXPECT_TRUE(::PtInRect(&rc, pt));
}

// ---------------------------------------------------------------------------------------------------
// Scope guards

TEST(ScopeGuards, WaitCursorIsRestored)
{
    // The guard shows the wait cursor while it lives and restores the previous cursor when it
    // ends.
    const HCURSOR hArrow = ::LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR hWait = ::LoadCursorW(nullptr, IDC_WAIT);
    ::SetCursor(hArrow);
    {
        const CSkinWaitCursor waitCursor;
        EXPECT_EQ(::GetCursor(), hWait);
    }
    EXPECT_EQ(::GetCursor(), hArrow);
}

// A plain window that records WM_SETREDRAW instead of acting on it.
class RedrawRecordingWindow {
public:
    // The user-data pointer is set only after creation, so messages sent during CreateWindowExW
    // find no owner and go to DefWindowProc. UpdateWindow and ValidateRect then leave no pending
    // paint, the starting state the lock test asserts.
    RedrawRecordingWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &RedrawRecordingWindow::WndProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CoreTypesRedrawTest";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::UpdateWindow(m_hWnd);
        ::ValidateRect(m_hWnd, nullptr);
    }
    RedrawRecordingWindow(const RedrawRecordingWindow&) = delete;
    RedrawRecordingWindow& operator=(const RedrawRecordingWindow&) = delete;
    ~RedrawRecordingWindow() { Destroy(); }

    // The handle is cleared, so a second call, such as the destructor's after an explicit Destroy,
    // does nothing.
    void Destroy()
    {
        if (m_hWnd != nullptr) {
            ::DestroyWindow(m_hWnd);
            m_hWnd = nullptr;
        }
    }
    HWND Handle() const { return m_hWnd; }
    // A nonzero result from GetUpdateRect means an update region is waiting to be painted.
    bool NeedsPaint() const { return ::GetUpdateRect(m_hWnd, nullptr, FALSE) != FALSE; }

    std::vector<WPARAM> redraws;

private:
    // WM_SETREDRAW is recorded and swallowed, so DefWindowProc never acts on it; every other
    // message takes the default path.
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto self = reinterpret_cast<RedrawRecordingWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == WM_SETREDRAW && self != nullptr) {
            self->redraws.push_back(wParam);
            return 0;
        }
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
};

TEST(ScopeGuards, LockWindowUpdateSuspendsAndRepaints)
{
    RedrawRecordingWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    ASSERT_FALSE(window.NeedsPaint());
    CPaintManagerUI manager;
    manager.Init(window.Handle());
    {
        const CLockWindowUpdateUI lock(&manager);
        // The guard sends FALSE on construction and leaves the window without a pending paint
        // while it lives.
        EXPECT_EQ(window.redraws, std::vector<WPARAM>{FALSE});
        EXPECT_FALSE(window.NeedsPaint());
    }
    EXPECT_EQ(window.redraws, (std::vector<WPARAM>{FALSE, TRUE}));
    // The window swallows WM_SETREDRAW, so this pending paint can only come from the guard
    // invalidating the window itself.
    EXPECT_TRUE(window.NeedsPaint());
}

TEST(ScopeGuards, LockWindowUpdateIgnoresMissingWindow)
{
    RedrawRecordingWindow window;
    CPaintManagerUI manager;
    manager.Init(window.Handle());
    {
        const CLockWindowUpdateUI lock(&manager);
        // The window is destroyed while the guard lives, so the guard's end sends nothing and only
        // the first FALSE stays recorded.
        window.Destroy();
    }
    EXPECT_EQ(window.redraws, std::vector<WPARAM>{FALSE});

    // A manager never given a window and a null manager: these blocks only need to run to
    // completion.
    CPaintManagerUI detached;
    {
        const CLockWindowUpdateUI lock(&detached);
    }
    {
        const CLockWindowUpdateUI lock(nullptr);
    }
}

}  // namespace
