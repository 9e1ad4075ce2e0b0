"""The reader of the game's C++ formulas (tools/gamedata/cppformula.py) computes as C++
does: integer division and remainder towards zero, truncation where a value becomes an
integer (a declaration, an assignment, a return, static_cast), integer arithmetic until
a floating value joins, && that stops at a false left side; it calls the functions and
methods it is given and skips log lines. What it does not understand, or a name it does
not know, it names instead of guessing."""
import os
import sys
import unittest

root = sys.argv[1]
del sys.argv[1:]
sys.path.insert(0, os.path.join(root, "tools", "gamedata"))

import cppformula  # noqa: E402


class Counter:
    def twice(self, value):
        return 2 * value


def run(source, *arguments, constants=None, functions=None):
    return cppformula.Formula(source, "f", "test.cpp", constants, functions)(*arguments)


class CppFormulaTest(unittest.TestCase):
    def test_values_are_computed_as_in_cpp(self):
        cases = [
            ("int f(int a, int b) { return a / b; }", (-7, 2), -3),
            ("int f(int a, int b) { return a % b; }", (-7, 2), -1),
            ("int f(int a, int b) { return a % b; }", (7, -2), 1),
            ("int f(double x) { const int n = x; return n; }", (-2.7,), -2),
            ("int f(double x) { return x * 2; }", (1.26,), 2),
            ("double f(int a) { return a / 2; }", (5,), 2.0),
            ("double f(int a) { return a / 2.0; }", (5,), 2.5),
            ("double f(int a) { return static_cast<double>(a) / 2; }", (5,), 2.5),
            ("int f(double a) { return static_cast<int>(a) * 3 / 2; }", (3.9,), 4),
            ("double f(int a) { int n = a; n = n / 2.0; return n; }", (5,), 2.0),
            ("int f(int a) { int n = a; n += 3; n *= 2; n -= 1; n /= 4; return n; }", (4,), 3),
            ("float f(int a) { return std::max(1.5f, a * 0.5f); }", (2,), 1.5),
            ("int f(int a) { return std::min(a, 10) - std::abs(-a); }", (12,), -2),
            ("int f(int a) { return a >= 3 ? a : -a; }", (2,), -2),
            ("int f(int a) { return a != 0 && 10 / a > 2; }", (0,), 0),
            ("int f(int a) { return a == 0 || 10 / a > 2; }", (0,), 1),
            ("int f(int a) { return !a + (a < 1) + (a <= 1) + (a > 1) + (a >= 1); }", (1,), 2),
            ("int f(int level)\n{\n    if (level <= 0) {\n        return 0;\n    }\n    if (level < 5)\n"
             "        return 1;\n    else if (level < 10)\n        return 2;\n    return 3;\n}", (7,), 2),
            # Comments, strings holding "//" and log lines are no part of the value.
            ("int f(int a)\n{\n    // a / 0\n    engine::log(\"a // %d\", a); /* return 0; */\n"
             "    return 1000000 * a;\n}", (3,), 3000000),
        ]
        for source, arguments, expected in cases:
            with self.subTest(source=source):
                value = run(source, *arguments)
                self.assertEqual(value, expected)
                self.assertIs(type(value), type(expected))

    def test_names_functions_and_methods_come_from_the_caller(self):
        source = """
static int Game::f(int seat, int kind) const
{
    const Counter* counter = Counter::get();
    return counter->twice(seat + kFirst) + draw(1, kind) + Game::kBonus;
}
"""
        formula = cppformula.Formula(source, "Game::f", "test.cpp", {"kFirst": 9, "Game::kBonus": 100},
                                     {"Counter::get": Counter})
        self.assertEqual(formula(2, 6, functions={"draw": lambda low, high: high - low}), 22 + 5 + 100)

    def test_constants_are_read_with_their_types(self):
        text = "const int kA = 7;\nstatic constexpr double kB = 0.5f;\nconst int kC = kA * 3 + 1;\n" \
               "const float kD = kA / 2;\nconst char* const kName = \"x\";\n    static constexpr int kE = 2;\n"
        self.assertEqual(cppformula.constants(text, "test.h", "Game"),
                         {"kA": 7, "Game::kA": 7, "kB": 0.5, "Game::kB": 0.5, "kC": 22, "Game::kC": 22,
                          "kD": 3.0, "Game::kD": 3.0, "kE": 2, "Game::kE": 2})

    def test_what_is_not_understood_is_named(self):
        cases = [
            ("int g(int a) { return a; }", "test.cpp: no function f"),
            ("int f(int a) { for (;;) {} return a; }", "test.cpp (f): statement not understood at 'for'"),
            ("int f(int a) { return a + kMissing; }", "test.cpp (f): unknown name kMissing"),
            ("int f(int a) { return roll(a); }", "test.cpp (f): unknown function roll"),
            ("int f(int a) { return a[0]; }", "test.cpp (f): ';' expected, found '['"),
            ("int f(int a) { if (a > 5) { return 1; } }", "test.cpp (f): ends without returning a value"),
            ("int f(int a) { return a / 0; }", "test.cpp (f): division by zero"),
            ("int f(int a) { return static_cast<Thing>(a); }", "test.cpp (f): static_cast to Thing"),
            ("int f(int a) { b = a; return b; }", "test.cpp (f): assignment to b, no local of the function"),
        ]
        for source, message in cases:
            with self.subTest(source=source):
                with self.assertRaises(cppformula.RuleMissing) as missing:
                    run(source, 1)
                self.assertEqual(str(missing.exception), message)


if __name__ == "__main__":
    unittest.main()
