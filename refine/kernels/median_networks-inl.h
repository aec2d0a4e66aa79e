// The median comparison networks, written once over a lane type V with lo() and hi(): plain 16-bit values
// for the portable path and the edges, a vector of them for the vector paths. Every network gives the
// exact median, so all paths agree bit for bit.
//
// Included inside the namespace of its user, once per instruction set by the vector source (each copy
// is then compiled for that set), so it has no include guard; lo() and hi() of a vector type are found
// beside that type.

inline uint16_t lo(uint16_t a, uint16_t b) {
    return a < b ? a : b;
}
inline uint16_t hi(uint16_t a, uint16_t b) {
    return a < b ? b : a;
}

template <class V>
inline void exchange(V& a, V& b) {
    const V low = lo(a, b);
    b = hi(a, b);
    a = low;
}

template <class V>
inline V median3(V a, V b, V c) {
    return hi(lo(a, b), lo(hi(a, b), c));
}

// The minimum, median and maximum of three neighbouring values of one row. The median of a 3 x 3 block is
// the median of the largest row minimum, the median of the row medians and the smallest row maximum.
template <class V>
struct RowTriple {
    V low, middle, high;
};

template <class V>
inline RowTriple<V> rowTriple(V a, V b, V c) {
    const V abLow = lo(a, b);
    const V abHigh = hi(a, b);
    return {lo(abLow, c), hi(abLow, lo(abHigh, c)), hi(abHigh, c)};
}

template <class V>
inline V medianOfTriples(const RowTriple<V>& r0, const RowTriple<V>& r1, const RowTriple<V>& r2) {
    return median3(hi(hi(r0.low, r1.low), r2.low), median3(r0.middle, r1.middle, r2.middle),
                   lo(lo(r0.high, r1.high), r2.high));
}

// Sorts five values into ascending order.
template <class V>
inline void sort5(V& v0, V& v1, V& v2, V& v3, V& v4) {
    exchange(v0, v1);
    exchange(v3, v4);
    exchange(v2, v4);
    exchange(v2, v3);
    exchange(v0, v3);
    exchange(v0, v2);
    exchange(v1, v4);
    exchange(v1, v3);
    exchange(v1, v2);
}

// The 13th smallest of a 5 x 5 block given column by column, each column sorted ascending: s[rank][column].
// Sorting the rows of ranks leaves 13 candidates (every other value has 13 values on one side of it): the
// two largest of rank 0, the three largest of rank 1, the middle three of rank 2, the three smallest of
// rank 3 and the two smallest of rank 4. A merging network picks their median without the compares whose
// outcome the two sorts already fix. The row sorts are written whole; their compares that feed no
// candidate are dead code the compiler drops, so the vector path costs what the hand-pruned network did.
// Checked for every input of zeros and ones, which covers all inputs.
template <class V>
inline V median25OfSortedColumns(const V s[5][5]) {
    V r[5][5];
    for (int k = 0; k < 5; ++k) {
        for (int c = 0; c < 5; ++c) r[k][c] = s[k][c];
        sort5(r[k][0], r[k][1], r[k][2], r[k][3], r[k][4]);
    }
    const V t205 = lo(r[1][4], r[3][1]);
    const V t206 = hi(r[1][4], r[3][1]);
    const V t207 = lo(r[4][0], r[2][2]);
    const V t208 = hi(r[4][0], r[2][2]);
    const V t210 = hi(r[3][0], r[1][3]);
    const V t211 = lo(r[2][3], r[4][1]);
    const V t213 = lo(t205, r[0][4]);
    const V t214 = hi(t205, r[0][4]);
    const V t216 = hi(r[2][1], t210);
    const V t217 = lo(t213, r[0][3]);
    const V t218 = hi(t213, r[0][3]);
    const V t219 = lo(t207, r[1][2]);
    const V t220 = hi(t207, r[1][2]);
    const V t223 = lo(t216, r[3][2]);
    const V t224 = hi(t216, r[3][2]);
    const V t225 = lo(t218, t208);
    const V t226 = hi(t218, t208);
    const V t227 = lo(t214, t220);
    const V t228 = hi(t214, t220);
    const V t229 = lo(t211, t224);
    const V t232 = hi(t217, t227);
    const V t234 = hi(t225, t219);
    const V t235 = lo(t226, t206);
    const V t240 = hi(t232, t234);
    const V t241 = lo(t228, t235);
    const V t242 = hi(t228, t235);
    const V t245 = lo(t229, t223);
    const V t246 = hi(t229, t223);
    const V t247 = lo(t241, t246);
    const V t249 = lo(t242, t245);
    const V t260 = hi(t249, t240);
    const V t271 = lo(t247, t260);
    return t271;
}

template <class V>
inline V median25(V block[5][5]) {
    for (int c = 0; c < 5; ++c) sort5(block[0][c], block[1][c], block[2][c], block[3][c], block[4][c]);
    return median25OfSortedColumns(block);
}

