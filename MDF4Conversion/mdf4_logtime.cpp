#include "mdf4_logtime.h"

#include <algorithm>
#include <array>

void MDF4_LogTime::measurePace()
{
    m_nextMark += kPaceSpan;
    const uint64_t spanPace = (m_now - m_markNow) / kPaceSpan;
    m_markNow = m_now;
    // The smaller of the last two stretches: a silence in one of them is no pace.
    m_pace = m_spanPace == 0 ? spanPace : std::min(spanPace, m_spanPace);
    m_spanPace = std::max<uint64_t>(spanPace, 1);
}

namespace {

using namespace MDF4_LogJudge;

constexpr int64_t kWrap = int64_t(1) << 32;
constexpr int64_t kNone = INT64_MAX / 4;
constexpr int kWraps = 2; // a reading comes round at most once within a look (twice costs more than anything)

// Whether b lies ahead of a by less than half a wrap of the counter.
bool forward(uint32_t a, uint32_t b)
{
    return uint32_t(b - a) < 0x80000000u;
}

// The travel of a step from a to b on the log's time: forward by their distance modulo 2^32, or back by less than the
// jitter.
int64_t travel(uint32_t a, uint32_t b)
{
    const uint32_t d = b - a;
    return d >= uint32_t(0) - MDF4_LogTime::kMaxJitter ? int64_t(d) - kWrap : int64_t(d);
}

// The pace of the entries themselves, for a log whose time is not known yet: the median of their forward steps.
uint64_t paceOf(const uint32_t* raws, int count)
{
    std::array<uint32_t, kWindow + 1> steps;
    int n = 0;
    for (int j = 1; j < count; ++j) {
        if (forward(raws[j - 1], raws[j]))
            steps[size_t(n++)] = raws[j] - raws[j - 1];
    }
    if (n == 0)
        return 0;
    std::nth_element(steps.begin(), steps.begin() + n / 2, steps.begin() + n);
    return steps[size_t(n / 2)];
}

// The cheapest reading found: its cost, the entries after the judged one it keeps, the first of those (0: none),
// and whether it keeps one on the judged entry's own line.
struct Reading {
    int64_t cost = INT64_MAX;
    int kept = 0;
    int first = 0;
    bool onItsLine = false;
};

// The cheapest readings that end with entry j kept, having come round the counter w times, for every j and w: with
// the judged entry kept, or left out. Costs are held less kLeaveOutCost * j, so that the entries left out between two
// kept ones cost nothing in the inner loop, which runs for every pair of entries.
struct Readings {
    std::array<std::array<int64_t, kWindow + 1>, kWraps> cost;
    std::array<std::array<int16_t, kWindow + 1>, kWraps> kept;
    std::array<std::array<int16_t, kWindow + 1>, kWraps> first;
    std::array<std::array<bool, kWindow + 1>, kWraps> onItsLine;
    const std::array<bool, kWindow + 1>* onLine = nullptr; // which entries lie on the judged entry's line

    void none(int j)
    {
        for (int w = 0; w < kWraps; ++w)
            cost[size_t(w)][size_t(j)] = kNone;
    }
    // Entry j at w, reached from entry i at wi (or begun at, i < 0) at the given cost.
    void set(int j, int w, int i, int wi, int64_t c)
    {
        cost[size_t(w)][size_t(j)] = c;
        kept[size_t(w)][size_t(j)] = int16_t(i < 0 ? (j > 0) : kept[size_t(wi)][size_t(i)] + 1);
        first[size_t(w)][size_t(j)] =
            int16_t(i < 0 || first[size_t(wi)][size_t(i)] == 0 ? j : first[size_t(wi)][size_t(i)]);
        onItsLine[size_t(w)][size_t(j)] = (j > 0 && (*onLine)[size_t(j)]) || (i >= 0 && onItsLine[size_t(wi)][size_t(i)]);
    }
    // The cheapest of them, the entries after the last kept one left out too, over count entries.
    Reading best(int count, int from) const
    {
        Reading r;
        for (int w = 0; w < kWraps; ++w) {
            for (int j = from; j < count; ++j) {
                const int64_t c = cost[size_t(w)][size_t(j)];
                if (c < kNone && c + int64_t(kLeaveOutCost) * (count - 1) < r.cost)
                    r = {c + int64_t(kLeaveOutCost) * (count - 1), kept[size_t(w)][size_t(j)],
                         first[size_t(w)][size_t(j)], onItsLine[size_t(w)][size_t(j)]};
            }
        }
        return r;
    }
};

// Where each entry lies from the log's time, and what coming round the counter costs there.
struct Positions {
    std::array<int64_t, kWindow + 1> at;                          // travel from the log's time, without wraps
    std::array<std::array<int64_t, kWindow + 1>, kWraps> returns; // kReturnCost for each time it came round
    uint64_t lengthScale = 0;                                     // cost per µs, times 2^32
    uint64_t ordinary = MDF4_LogTime::kMaxJitter;                 // the longest step that is no jump

    Positions(uint32_t from, uint64_t pace, bool paceFromNow, const uint32_t* raws, int count)
    {
        const uint64_t unit = std::max<uint64_t>(kLengthUnit, pace);
        lengthScale = (kLengthCost << 32) / unit;
        ordinary = std::max<uint64_t>(ordinary, std::min<uint64_t>(2 * pace, 0x40000000u));
        for (int j = 0; j < count; ++j) {
            at[size_t(j)] = travel(from, raws[j]);
            // What the log's pace allows it to travel to entry j, and the jitter either side.
            const int64_t steps = j + (paceFromNow ? 1 : 0);
            const int64_t allowed =
                2 * int64_t(MDF4_LogTime::kMaxJitter) + int64_t(std::min<uint64_t>(pace, kWrap)) * steps * 3 / 2;
            for (int w = 0; w < kWraps; ++w) {
                const int64_t beyond = at[size_t(j)] + w * kWrap - allowed;
                returns[size_t(w)][size_t(j)] = beyond <= 0 ? 0 : ((beyond + kWrap / 2) >> 32) * int64_t(kReturnCost);
            }
        }
    }
    // The cost of a step that travels t (either way) on the clock.
    int64_t stepCost(int64_t t) const
    {
        const uint64_t length = uint64_t(t < 0 ? -t : t);
        int64_t cost = int64_t((lengthScale * length) >> 32);
        if (length > ordinary)
            cost += int64_t(kJumpCost);
        return cost;
    }
};

} // namespace

MDF4_LogJudge::Judgement MDF4_LogJudge::judge(const Situation& situation, const uint32_t* raws, int count,
                                              bool lastLook)
{
    count = std::min(count, kWindow + 1);
    const int followers = count - 1;
    if (followers == 0 && !situation.known)
        return {}; // the log's only entry: nothing tells against it
    const bool known = situation.known;
    // Before the log's time is known, its pace is that of the entries looked at.
    const uint64_t pace = known ? situation.pace : paceOf(raws, count);
    const Positions pos(known ? situation.now : raws[0], pace, known, raws, count);
    // From the log's time to entry j (the entries before it left out); for a log whose time is not known the reading
    // begins there (and the returns after it count from there).
    const auto begin = [&](int j) -> int64_t {
        if (!known)
            return 0;
        return pos.stepCost(pos.at[size_t(j)]) + pos.returns[0][size_t(j)];
    };
    constexpr int64_t kLeave = int64_t(kLeaveOutCost);
    // The judged entry's own line: where the log would go on from it at its pace, give or take the jitter.
    std::array<bool, kWindow + 1> onLine{};
    for (int j = 1; j < count; ++j) {
        const int64_t expected = int64_t(std::min<uint64_t>(pace, kWrap)) * j;
        const int64_t off = travel(raws[0], raws[j]) - expected;
        onLine[size_t(j)] = (off < 0 ? -off : off) <= int64_t(MDF4_LogTime::kMaxJitter) + expected / 4;
    }
    Readings kept;
    Readings left;
    kept.onLine = &onLine;
    left.onLine = &onLine;
    kept.none(0);
    left.none(0);
    kept.set(0, 0, -1, 0, known ? begin(0) : 0);
    for (int j = 1; j < count; ++j) {
        std::array<int64_t, kWraps> bestK;
        std::array<int64_t, kWraps> bestL;
        std::array<int, kWraps> fromK{};
        std::array<int, kWraps> fromL{};
        std::array<int, kWraps> wrapK{};
        std::array<int, kWraps> wrapL{};
        bestK.fill(kNone);
        bestL.fill(kNone);
        const uint32_t raw = raws[j];
        const int64_t atJ = pos.at[size_t(j)];
        for (int i = 0; i < j; ++i) {
            const int64_t t = travel(raws[i], raw);
            const int64_t step = pos.stepCost(t);
            // Coming round the counter on the way: the wraps the step adds.
            const int carry = int((pos.at[size_t(i)] + t - atJ) >> 32);
            for (int wi = 0; wi < kWraps; ++wi) {
                const int w = wi + carry;
                if (w < 0 || w >= kWraps)
                    continue;
                const int64_t extra = step + pos.returns[size_t(w)][size_t(j)] - pos.returns[size_t(wi)][size_t(i)];
                const int64_t ck = kept.cost[size_t(wi)][size_t(i)];
                if (ck < kNone && ck + extra < bestK[size_t(w)]) {
                    bestK[size_t(w)] = ck + extra;
                    fromK[size_t(w)] = i;
                    wrapK[size_t(w)] = wi;
                }
                const int64_t cl = left.cost[size_t(wi)][size_t(i)];
                if (cl < kNone && cl + extra < bestL[size_t(w)]) {
                    bestL[size_t(w)] = cl + extra;
                    fromL[size_t(w)] = i;
                    wrapL[size_t(w)] = wi;
                }
            }
        }
        kept.none(j);
        left.none(j);
        for (int w = 0; w < kWraps; ++w) {
            if (bestK[size_t(w)] < kNone)
                kept.set(j, w, fromK[size_t(w)], wrapK[size_t(w)], bestK[size_t(w)] - kLeave);
            if (bestL[size_t(w)] < kNone)
                left.set(j, w, fromL[size_t(w)], wrapL[size_t(w)], bestL[size_t(w)] - kLeave);
        }
        const int64_t fresh = begin(j); // the entries before j left out, the judged one too
        if (left.cost[0][size_t(j)] >= fresh)
            left.set(j, 0, -1, 0, fresh);
    }
    const Reading bestKept = kept.best(count, 0);
    Reading bestLeft = left.best(count, 1);
    if (kLeave * count <= bestLeft.cost)
        bestLeft = {kLeave * count, 0, 0}; // every entry left out

    Judgement judgement;
    bool take = false;
    // The entries after it plainly come back without it: the cheapest reading without it keeps most of them.
    const bool plain = 2 * bestLeft.kept > followers;
    if (!known) {
        // The log's first entry: the entries after it decide, read without it.
        const int f = bestLeft.first;
        take = f == 0 || near(raws[0], raws[f]);
        if (!take && situation.logsFirst) {
            // The log's start, then a silence.
            int run = 1;
            while (run < f && near(raws[run - 1], raws[run]))
                ++run;
            take = run == f && forward(raws[f - 1], raws[f]);
            judgement.beforeSilence = take && f == 1;
        }
        if (!take) {
            // A log of one entry every so often: no two entries after it lie close to each other, so none tells a
            // time line from its own; the entry is taken when the next lies ahead of it, and so does the first that
            // the cheapest reading of the others keeps (else the log comes back behind it).
            bool sparse = true;
            for (int j = 2; j < count && sparse; ++j)
                sparse = !near(raws[j - 1], raws[j]);
            take = sparse && forward(raws[0], raws[1]) && !near(raws[0], raws[1])
                   && (f == 0 || (forward(raws[0], raws[f]) && !near(raws[0], raws[f])));
            judgement.beforeSilence = take;
        }
    } else {
        // Confirmed by the line it begins (the cheapest reading with it goes on within the jitter of it among the
        // next few entries, past a few damaged ones), or by the log's pace.
        const int f = bestKept.first;
        const bool confirmed = (f && f <= kConfirmedWithin && near(raws[0], raws[f])) || situation.keepsPace;
        judgement.confirmed = confirmed;
        // With nothing after it, only the log's pace can confirm it. Where the cheapest reading without it comes
        // back to its line, the log goes on there: what that reading kept in between is the detour.
        take = followers == 0 ? confirmed
                              : bestKept.cost <= bestLeft.cost || (!plain && confirmed) || bestLeft.onItsLine;
    }
    if (take) {
        // A step at the log's own pace needs no longer look: nothing but damage in order could hide in it.
        if (!lastLook && !(known && situation.keepsPace))
            judgement.verdict = Verdict::LookFurther;
        return judgement;
    }
    if (!plain && !lastLook) {
        judgement.verdict = Verdict::LookFurther;
        return judgement;
    }
    judgement.verdict = Verdict::LeaveOut;
    judgement.plain = plain;
    if (plain && bestLeft.first > 1)
        judgement.leaveAfter = bestLeft.first - 1;
    return judgement;
}
