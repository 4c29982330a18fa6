// The math and trigonometry functions beyond the aggregates: MOD, POWER, SQRT, SIGN, TRUNC, the
// powers, logarithms and angles, factorials, combinations, GCD and LCM, the roundings to a
// multiple of the newer kind (CEILING.MATH ...), ROMAN, and those over whole arrays (PRODUCT,
// SUMPRODUCT, SUMSQ, MMULT, TRANSPOSE, MDETERM, MINVERSE, SUMX2MY2 ...), with the spreadsheet
// program's errors
// (#DIV/0! for MOD by 0, #NUM! outside a function's domain, #VALUE! for arrays of unequal size).
#include "platform/sheet/formula/EvaluatorValues.h"

#include <numbers>
#include <numeric>

namespace platform::sheet {

using namespace evaluation;

namespace {

// n! for n up to 170 (beyond, no double holds it).
std::optional<double> factorial(double n, int step = 1) {
    // A step of 2 gives the double factorial: factorial(7, 2) is 7·5·3 = 105. Any n of 1 or less,
    // including 0 and -1, leaves the loop unentered and gives 1.
    if (n > 170)
        return std::nullopt;
    double f = 1;
    // Counts down from n and multiplies while above 1: factorial(5) is 5·4·3·2 = 120.
    for (double k = n; k > 1; k -= step)
        f *= k;
    return f;
}

// The nearest whole number when the value lies within rounding noise of it.
double wholeIfNear(double v) {
    const double r = std::round(v);
    // The tolerance grows with the size of v. For v = 2.0000000000001 the gap of 1e-13 is within
    // 2e-13, so 2 is returned; 0 returns 0 since both sides are 0.
    return std::fabs(v - r) <= std::fabs(v) * 1e-13 ? r : v;
}

// The classic Roman numeral of 1 to 3999.
QString roman(int n) {
    // Ordered from largest to smallest, so the greedy loop below takes the biggest value that
    // still fits. For 1994 that is M, then CM for 900, XC for 90 and IV for 4: MCMXCIV. An n of 0
    // gives empty text.
    static const std::pair<int, const char*> kNumerals[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    QString out;
    for (const auto& [value, letters] : kNumerals)
        for (; n >= value; n -= value)
            out += QLatin1String(letters);
    return out;
}

} // namespace

// Three switches in turn: functions over many arguments, then those reading a first number x, then
// those that also read a second. The matrix functions go to matrices(). An id no switch handles
// ends as #NAME?.
FormulaEvaluator::Operand FormulaEvaluator::math(Id id, const Operand* args, int argc, CellRef at) const {
    // Converts argument i. An absent argument, or one marked missing, takes the given default
    // instead. The Number holds either a value or a failure, checked with failed().
    auto number = [&](int i, double whenMissing) {
        return Number::of(i < argc && !args[i].missing ? scalar(args[i], at)
                                                       : CellValue::fromNumber(whenMissing));
    };
    switch (id) {
    case Id::Product: {
        double product = 1;
        // Tracks whether any number was multiplied, so PRODUCT over only texts or empty cells
        // gives 0 rather than the starting 1.
        bool any = false;
        for (int i = 0; i < argc; ++i) {
            // References, areas and arrays add only their numbers; texts and truth values are
            // passed over. The callback returns false once an error is recorded, and that error
            // becomes the result.
            if (args[i].ref || args[i].areas || args[i].array) {
                CellValue failure;
                forEachValueOf(args[i], [&](const CellValue& v) {
                    if (v.type == Type::Number) {
                        product *= v.number;
                        any = true;
                    } else if (v.type == Type::Error) {
                        failure = v;
                    }
                    return !isError(failure);
                });
                if (isError(failure))
                    return Operand::of(failure);
                continue;
            }
            // A direct argument is converted as a scalar, and one left empty counts 1. A text that
            // does not convert fails the whole PRODUCT.
            const Number n = number(i, 1);
            if (n.failed())
                return Operand::of(n.failure);
            product *= n.value;
            any = true;
        }
        return Operand::of(numberResult(any ? product : 0));
    }
    case Id::SumProduct: {
        // Arrays of one size; texts, truth values and empty cells count 0, an error is passed on.
        if (const std::optional<double> sum = stableSumProduct(args, argc))
            return Operand::of(numberResult(*sum));
        std::vector<std::shared_ptr<const ValueMatrix>> arrays;
        for (int i = 0; i < argc; ++i) {
            // A reference of several areas, or one with no single block, cannot be a SUMPRODUCT
            // array.
            if (args[i].areas || (args[i].ref && !blockOf(args[i])))
                return Operand::of(error("#VALUE!"));
            arrays.push_back(matrixOf(args[i], at));
            // Every array must have the first one's rows and columns, or the result is #VALUE!.
            if (arrays.back()->rows != arrays[0]->rows || arrays.back()->columns != arrays[0]->columns)
                return Operand::of(error("#VALUE!"));
        }
        const int rows = arrays[0]->rows;
        const int columns = arrays[0]->columns;
        int storedRows = 0;
        int storedColumns = 0;
        for (const auto& m : arrays) {
            // The cells to visit run only to the largest stored extent among the arrays, capped at
            // the shared size. Arrays of 1000×1 storing 3 and 5 rows give storedRows 5.
            storedRows = std::max(storedRows, std::min(m->storedRows, rows));
            storedColumns = std::max(storedColumns, std::min(m->storedColumns, columns));
        }
        // Beyond every array's stored part each element is the arrays' fills.
        auto product = [&](auto&& element, double& out) -> std::optional<CellValue> {
            // Multiplies one element from each array into out, counting non-numbers as 0. It
            // returns the first error met, or nullopt on success.
            out = 1;
            for (const auto& m : arrays) {
                const CellValue& v = element(*m);
                if (v.type == Type::Error)
                    return v;
                out *= v.type == Type::Number ? v.number : 0;
            }
            return std::nullopt;
        };
        double sum = 0;
        double p = 0;
        // Counts the cells added one by one. Every cell left over contributes the same product of
        // fills.
        double held = double(storedRows) * storedColumns;
        auto add = [&](int r, int c) -> std::optional<CellValue> {
            if (auto failure =
                    product([&](const ValueMatrix& m) -> const CellValue& { return m.at(r, c); }, p))
                return failure;
            sum += p;
            return std::nullopt;
        };
        if (std::any_of(arrays.begin(), arrays.end(), [](const auto& m) { return m->sparse; })) {
            // Arrays that hold their values as a list: the places any of them holds.
            std::vector<const ValueMatrix*> all;
            for (const auto& m : arrays)
                all.push_back(m.get());
            const std::vector<std::int64_t> places = ValueMatrix::heldPlaces(all);
            // Each place is a row-major index. With 3 columns, place 7 is row 2, column 1.
            for (const std::int64_t place : places)
                if (auto failure = add(int(place / columns), int(place % columns)))
                    return Operand::of(*failure);
            held = double(places.size());
        } else {
            for (int r = 0; r < storedRows; ++r)
                for (int c = 0; c < storedColumns; ++c)
                    if (auto failure = add(r, c))
                        return Operand::of(*failure);
        }
        // With rows 1000, columns 1 and held 5, the other 995 cells each add the product of the
        // fills, so it is multiplied once by 995. An error among the fills is returned even though
        // no stored cell had one.
        const double outside = double(rows) * columns - held;
        if (outside > 0) {
            if (auto failure = product([](const ValueMatrix& m) -> const CellValue& { return m.fill; }, p))
                return Operand::of(*failure);
            sum += p * outside;
        }
        return Operand::of(numberResult(sum));
    }
    case Id::SumSq:
    case Id::Gcd:
    case Id::Lcm: {
        CellValue failure;
        // Collects the numbers of all arguments; an error met on the way is placed in failure.
        const std::vector<double> numbers = numbersOf(args, argc, at, failure);
        if (isError(failure))
            return Operand::of(failure);
        if (id == Id::SumSq) {
            double sum = 0;
            for (double v : numbers)
                sum += v * v;
            return Operand::of(numberResult(sum));
        }
        // Whole numbers from 0 to 2^53.
        double result = id == Id::Gcd ? 0 : 1;
        for (double v : numbers) {
            // Fractions are dropped first, so 4.7 counts as 4.
            const double n = std::trunc(v);
            if (n < 0 || n > 9007199254740992.0)
                return Operand::of(error("#NUM!"));
            const auto a = (unsigned long long)result;
            const auto b = (unsigned long long)n;
            if (id == Id::Gcd) {
                result = double(std::gcd(a, b));
            } else {
                // A zero among the numbers makes LCM 0 at once.
                if (b == 0)
                    return Operand::of(CellValue::fromNumber(0));
                // Dividing before multiplying keeps the intermediate value no larger than the
                // result.
                result = double(a / std::gcd(a, b)) * double(b);
                if (result > 9007199254740992.0)
                    return Operand::of(error("#NUM!"));
            }
        }
        return Operand::of(numberResult(result));
    }
    case Id::MMult:
    case Id::Transpose:
    case Id::MDeterm:
    case Id::MInverse:
    case Id::SumX2MY2:
    case Id::SumX2PY2:
    case Id::SumXMY2:
        return matrices(id, args, argc, at);
    default:
        break;
    }

    // Every function below reads its first argument as x; an absent one counts 0, so PI's lack of
    // arguments is harmless.
    const Number x = number(0, 0);
    if (x.failed())
        return Operand::of(x.failure);
    const double v = x.value;
    // The result is computed by the caller even outside the domain, but only returned when inside
    // is true.
    auto domain = [](bool inside, double result) {
        return Operand::of(inside ? numberResult(result) : error("#NUM!"));
    };
    constexpr double kPi = std::numbers::pi;
    switch (id) {
    case Id::Sqrt:
        return Operand::of(x.value < 0 ? error("#NUM!") : numberResult(std::sqrt(x.value)));
    case Id::Pi:
        // PI goes out as the plain number, without passing through numberResult.
        return Operand::of(CellValue::fromNumber(kPi));
    case Id::Radians:
        return Operand::of(numberResult(v * kPi / 180));
    case Id::Degrees:
        return Operand::of(numberResult(v * 180 / kPi));
    case Id::Sin:
    case Id::Cos:
    case Id::Tan:
        // Angles of 2^27 and more are refused.
        if (std::fabs(v) >= 134217728.0)
            return Operand::of(error("#NUM!"));
        // The angle is in radians.
        return Operand::of(numberResult(id == Id::Sin   ? std::sin(v)
                                        : id == Id::Cos ? std::cos(v)
                                                        : std::tan(v)));
    case Id::Asin:
        return domain(std::fabs(v) <= 1, std::asin(v));
    case Id::Acos:
        return domain(std::fabs(v) <= 1, std::acos(v));
    case Id::Atan:
        return Operand::of(numberResult(std::atan(v)));
    case Id::Sinh:
        return Operand::of(numberResult(std::sinh(v)));
    case Id::Cosh:
        return Operand::of(numberResult(std::cosh(v)));
    case Id::Tanh:
        return Operand::of(numberResult(std::tanh(v)));
    case Id::Asinh:
        return Operand::of(numberResult(std::asinh(v)));
    case Id::Acosh:
        return domain(v >= 1, std::acosh(v));
    case Id::Atanh:
        // The bounds are strict: ATANH(1) and ATANH(-1) are #NUM!.
        return domain(std::fabs(v) < 1, std::atanh(v));
    case Id::Exp:
        return Operand::of(numberResult(std::exp(v)));
    case Id::Ln:
        return domain(v > 0, std::log(v));
    case Id::Log10:
        return domain(v > 0, std::log10(v));
    case Id::SqrtPi:
        return domain(v >= 0, std::sqrt(v * kPi));
    case Id::Fact:
    case Id::FactDouble: {
        // The fraction is dropped: FACT(5.9) is FACT(5) = 120. FACTDOUBLE also accepts -1, which
        // gives 1.
        const double n = std::trunc(v);
        if (n < (id == Id::Fact ? 0 : -1))
            return Operand::of(error("#NUM!"));
        const auto f = factorial(n, id == Id::Fact ? 1 : 2);
        return Operand::of(f ? numberResult(*f) : error("#NUM!"));
    }
    case Id::Even:
    case Id::Odd: {
        // Away from zero to the next even (odd) whole number.
        double whole = std::ceil(std::fabs(wholeIfNear(v)));
        const bool even = std::fmod(whole, 2) == 0;
        if (id == Id::Even ? !even : even)
            whole += 1;
        return Operand::of(numberResult(v < 0 ? -whole : whole));
    }
    case Id::Roman: {
        // The second argument, the form, defaults to 0.
        const Number form = number(1, 0);
        if (form.failed())
            return Operand::of(form.failure);
        const double n = std::trunc(v);
        // The fraction is dropped, and 0 passes, giving empty text.
        if (n < 0 || n > 3999)
            return Operand::of(error("#VALUE!"));
        // Any form whose whole part is not 0 is refused. gaveUp_ is written in a const method, so
        // it must be a mutable member.
        if (std::trunc(form.value) != 0) {
            gaveUp_ = true; // the concise forms are left to the spreadsheet program
            return Operand::of(error("#VALUE!"));
        }
        return Operand::of(CellValue::fromText(roman(int(n))));
    }
    case Id::CeilingMath:
    case Id::FloorMath:
    case Id::CeilingPrecise:
    case Id::FloorPrecise: {
        const bool newer = id == Id::CeilingMath || id == Id::FloorMath;
        // Significance defaults to 1 and mode to 0. Significance's sign is ignored below through
        // fabs.
        const Number significance = number(1, 1);
        const Number mode = number(2, 0);
        if (significance.failed())
            return Operand::of(significance.failure);
        if (mode.failed())
            return Operand::of(mode.failure);
        const double m = std::fabs(significance.value);
        // A zero significance or a zero value gives 0.
        if (m == 0 || v == 0)
            return Operand::of(CellValue::fromNumber(0));
        const bool ceiling = id == Id::CeilingMath || id == Id::CeilingPrecise;
        // Toward positive (CEILING) or negative (FLOOR) infinity; the newer functions' mode
        // turns negative numbers away from zero (CEILING.MATH) or toward it (FLOOR.MATH).
        bool up = ceiling;
        // Mode counts only for CEILING.MATH and FLOOR.MATH of a negative number.
        if (newer && v < 0 && mode.value != 0)
            up = !ceiling;
        // CEILING.MATH(-5.5, 2, 1): steps -2.75, rounded down to -3, gives -6; with mode 0 it is
        // rounded up to -2, giving -4. wholeIfNear makes 0.3/0.1 count as 3 steps exactly.
        const double steps = wholeIfNear(v / m);
        return Operand::of(numberResult((up ? std::ceil(steps) : std::floor(steps)) * m));
    }
    default:
        break;
    }
    switch (id) {
    case Id::Sign:
        return Operand::of(CellValue::fromNumber(x.value > 0 ? 1 : x.value < 0 ? -1 : 0));
    case Id::Trunc: {
        const Number digits = number(1, 0);
        if (digits.failed())
            return Operand::of(digits.failure);
        // Digits keep only their whole part: 1.9 counts as 1.
        return Operand::of(
            numberResult(roundDecimal(x.value, int(std::trunc(digits.value)), Rounding::Down)));
    }
    case Id::Log:
    case Id::Atan2:
    case Id::Combin:
    case Id::Permut:
    case Id::Quotient: {
        // The second argument defaults to 10 for LOG, so LOG(100) is 2, and to 0 for the rest.
        const Number y = number(1, id == Id::Log ? 10 : 0);
        if (y.failed())
            return Operand::of(y.failure);
        const double w = y.value;
        switch (id) {
        case Id::Log:
            if (v <= 0 || w <= 0)
                return Operand::of(error("#NUM!"));
            // Base 1 has a logarithm of 0, which would be a division by zero. LOG(8, 2) is 3.
            return Operand::of(w == 1 ? error("#DIV/0!") : numberResult(std::log(v) / std::log(w)));
        case Id::Atan2: // ATAN2(x, y): the angle of the point (x, y)
            if (v == 0 && w == 0)
                return Operand::of(error("#DIV/0!"));
            // std::atan2 takes y first, hence (w, v). ATAN2(1, 1) is π/4 and ATAN2(-1, 0) is π.
            return Operand::of(numberResult(std::atan2(w, v)));
        case Id::Quotient:
            if (w == 0)
                return Operand::of(error("#DIV/0!"));
            // Cut toward zero: QUOTIENT(-7, 2) is -3, not -4.
            return Operand::of(numberResult(std::trunc(wholeIfNear(v / w))));
        default: {
            const double n = std::trunc(v);
            const double k = std::trunc(w);
            if (n < 0 || k < 0 || n < k)
                return Operand::of(error("#NUM!"));
            // n! / (n-k)! (PERMUT), divided by k! for COMBIN, multiplied out step by step; more
            // picks than these give more than a number holds.
            const double picks = id == Id::Combin ? std::min(k, n - k) : k;
            if (picks > (id == Id::Combin ? 1100 : 171))
                return Operand::of(error("#NUM!"));
            double result = 1;
            for (double i = 1; i <= picks; ++i)
                result = id == Id::Combin ? result * (n - picks + i) / i : result * (n - i + 1);
            // Rounding removes the noise the divisions leave in COMBIN.
            return Operand::of(numberResult(std::round(result)));
        }
        }
    }
    case Id::Mod:
    case Id::Power: {
        const Number y = number(1, 0);
        if (y.failed())
            return Operand::of(y.failure);
        if (id == Id::Power) {
            // Zero to a negative power would be a division by zero.
            if (x.value == 0 && y.value < 0)
                return Operand::of(error("#DIV/0!"));
            // A negative base takes only whole exponents: POWER(-8, 0.5) is #NUM!.
            if (x.value < 0 && y.value != std::trunc(y.value))
                return Operand::of(error("#NUM!"));
            return Operand::of(numberResult(std::pow(x.value, y.value)));
        }
        if (y.value == 0)
            return Operand::of(error("#DIV/0!"));
        // The remainder takes the divisor's sign: MOD(-3, 2) is 1.
        return Operand::of(numberResult(x.value - y.value * std::floor(x.value / y.value)));
    }
    default:
        break;
    }
    return Operand::of(error("#NAME?"));
}

// MMULT and TRANSPOSE give arrays; SUMX2MY2, SUMX2PY2 and SUMXMY2 sum over pairs of numbers of
// two arrays of one size (other pairs are passed over).
FormulaEvaluator::Operand FormulaEvaluator::matrices(Id id, const Operand* args, int argc, CellRef at) const {
    std::vector<std::shared_ptr<const ValueMatrix>> arrays;
    for (int i = 0; i < argc; ++i) {
        // The same rule as SUMPRODUCT: no multi-area reference, and none without a single block.
        if (args[i].areas || (args[i].ref && !blockOf(args[i])))
            return Operand::of(error("#VALUE!"));
        arrays.push_back(matrixOf(args[i], at));
        // An array above kMaxArrayElements sets gaveUp_ and returns #VALUE!.
        if (arrays.back()->size() > kMaxArrayElements) {
            gaveUp_ = true;
            return Operand::of(error("#VALUE!"));
        }
    }
    const ValueMatrix& a = *arrays[0];
    // Only the first argument is used.
    if (id == Id::MDeterm || id == Id::MInverse)
        return squareMatrix(id, a);
    if (id == Id::Transpose) {
        // The result has the columns as rows: a 2×3 array becomes 3×2, element (r, c) moving to
        // (c, r). Values of every kind are carried over.
        ValueMatrix out(a.columns, a.rows);
        for (int r = 0; r < a.rows; ++r)
            for (int c = 0; c < a.columns; ++c)
                out.stored(c, r) = a.at(r, c);
        return Operand::ofArray(std::move(out));
    }
    // The remaining functions read a second array.
    const ValueMatrix& b = *arrays[1];
    if (id == Id::MMult) {
        // Numbers only; the columns of the first are the rows of the second.
        if (a.columns != b.rows)
            return Operand::of(error("#VALUE!"));
        // Caps both the result's size and the number of multiplications, rows × columns × the
        // shared length.
        if (double(a.rows) * b.columns > kMaxArrayElements ||
            double(a.rows) * b.columns * a.columns > kMaxArrayElements * 100) {
            gaveUp_ = true;
            return Operand::of(error("#VALUE!"));
        }
        // Every element of both arrays is checked before any multiplication. The first one that is
        // not a number decides the error: its own if it is an error, #VALUE! otherwise.
        for (const ValueMatrix* m : {&a, &b})
            for (int r = 0; r < m->rows; ++r)
                for (int c = 0; c < m->columns; ++c)
                    if (m->at(r, c).type != Type::Number)
                        return Operand::of(isError(m->at(r, c)) ? m->at(r, c) : error("#VALUE!"));
        // A 2×3 by 3×2 product gives 2×2, each element a sum of 3 products.
        ValueMatrix out(a.rows, b.columns);
        for (int r = 0; r < a.rows; ++r)
            for (int c = 0; c < b.columns; ++c) {
                double sum = 0;
                for (int k = 0; k < a.columns; ++k)
                    sum += a.at(r, k).number * b.at(k, c).number;
                out.stored(r, c) = numberResult(sum);
            }
        return Operand::ofArray(std::move(out));
    }
    // Only the counts must agree, not the shapes. A 2×3 and a 3×2 array pair up by row-major
    // position i, each split by its own column count.
    if (a.rows * a.columns != b.rows * b.columns)
        return Operand::of(error("#N/A"));
    double sum = 0;
    bool anyPair = false;
    for (int i = 0; i < a.rows * a.columns; ++i) {
        const CellValue& x = a.at(i / a.columns, i % a.columns);
        const CellValue& y = b.at(i / b.columns, i % b.columns);
        // An error in either array ends the sum, even when the other element of the pair is text.
        if (isError(x))
            return Operand::of(x);
        if (isError(y))
            return Operand::of(y);
        if (x.type != Type::Number || y.type != Type::Number)
            continue;
        const double p = x.number;
        const double q = y.number;
        // For the pair (3, 2): SUMX2MY2 adds 9 - 4 = 5, SUMX2PY2 adds 13 and SUMXMY2 adds 1.
        sum += id == Id::SumX2MY2 ? p * p - q * q : id == Id::SumX2PY2 ? p * p + q * q : (p - q) * (p - q);
        anyPair = true;
    }
    // Without a single pair of numbers there is nothing to sum: #DIV/0! as in the program.
    return Operand::of(anyPair ? numberResult(sum) : error("#DIV/0!"));
}

// MDETERM and MINVERSE of a square array of numbers, by elimination with the largest pivot of
// each column: the determinant, or the inverse (#NUM! for a matrix that has none). A block or
// array that is not square, or holds anything but numbers, is #VALUE!.
FormulaEvaluator::Operand FormulaEvaluator::squareMatrix(Id id, const ValueMatrix& m) const {
    const int n = m.rows;
    if (n != m.columns || n == 0)
        return Operand::of(error("#VALUE!"));
    // The elimination takes about n³ steps, so that is what is capped.
    if (double(n) * n * n > kMaxArrayElements * 100) {
        gaveUp_ = true;
        return Operand::of(error("#VALUE!"));
    }
    // The values are copied row by row into a, and inverse starts as the identity. Every row step
    // applied to a is applied to inverse too, so when a becomes the identity, inverse holds the
    // inverse matrix.
    std::vector<double> a(std::size_t(n) * std::size_t(n));
    std::vector<double> inverse(a.size(), 0.0);
    auto at = [n](std::vector<double>& v, int r, int c) -> double& { return v[std::size_t(r * n + c)]; };
    for (int r = 0; r < n; ++r) {
        at(inverse, r, r) = 1;
        for (int c = 0; c < n; ++c) {
            const CellValue& v = m.at(r, c);
            if (v.type != Type::Number)
                return Operand::of(isError(v) ? v : error("#VALUE!"));
            at(a, r, c) = v.number;
        }
    }
    double determinant = 1;
    // For each column, the row at or below the diagonal with the largest magnitude becomes the
    // pivot.
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(at(a, r, c)) > std::fabs(at(a, pivot, c)))
                pivot = r;
        // No nonzero pivot in this column means the matrix has no inverse: the determinant is 0
        // and the elimination stops.
        if (at(a, pivot, c) == 0) {
            determinant = 0;
            break;
        }
        // Swapping two rows flips the determinant's sign.
        if (pivot != c) {
            for (int k = 0; k < n; ++k) {
                std::swap(at(a, pivot, k), at(a, c, k));
                std::swap(at(inverse, pivot, k), at(inverse, c, k));
            }
            determinant = -determinant;
        }
        const double p = at(a, c, c);
        // The determinant is the product of the pivots, signed by the swaps. For [[2,1],[4,3]]
        // rows swap (-1), pivot 4 gives -4, the next pivot -0.5 gives 2.
        determinant *= p;
        // Dividing the pivot row makes its diagonal 1.
        for (int k = 0; k < n; ++k) {
            at(a, c, k) /= p;
            at(inverse, c, k) /= p;
        }
        // Clears column c from every other row, above as well as below, so a ends as the identity.
        for (int r = 0; r < n; ++r) {
            const double f = at(a, r, c);
            if (r == c || f == 0)
                continue;
            for (int k = 0; k < n; ++k) {
                at(a, r, k) -= f * at(a, c, k);
                at(inverse, r, k) -= f * at(inverse, c, k);
            }
        }
    }
    // MDETERM returns the determinant even when it is 0.
    if (id == Id::MDeterm)
        return Operand::of(numberResult(determinant));
    // Only an exactly zero determinant is refused; a nearly singular matrix gives an inverse of
    // large values.
    if (determinant == 0)
        return Operand::of(error("#NUM!"));
    ValueMatrix out(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            out.stored(r, c) = numberResult(at(inverse, r, c));
    return Operand::ofArray(std::move(out));
}

} // namespace platform::sheet
