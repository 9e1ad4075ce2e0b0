"""The reader of the game's C++ formulas (tools/gamedata/cppformula.py) computes as C++
does: integer division and remainder towards zero, truncation where a value becomes an
integer (a declaration, an assignment, a return, static_cast), integer arithmetic until
a floating value joins, float in IEEE single precision, a bool true for any value but
zero, a ?: of the type both branches convert to, && that stops at a false left side; it
calls the functions and methods it is given and skips log lines. What it does not
understand, or a name it does not know on any branch, it names instead of guessing."""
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
            ("float f(int a) { return std::max(1.5f, a * 0.5f); }", (2,), cppformula.Single(1.5)),
            # float is IEEE single: 0.29f * 100 rounds to 29, 0.29 * 100 falls short of it.
            ("int f(int a) { return a * 0.29f; }", (100,), 29),
            ("int f(int a) { return a * 0.29; }", (100,), 28),
            ("int f(int a) { const float share = 0.29; return a * share; }", (100,), 29),
            ("int f(float share) { return 100 * share; }", (0.29,), 29),
            ("double f(float x) { return x + 1e-8f; }", (1.0,), 1.0),
            ("double f(float x) { return x + 1e-8; }", (1.0,), 1.00000001),
            ("double f(float x) { return x; }", (0.1,), 0.10000000149011612),
            ("float f(double x) { return x; }", (1e39,), cppformula.Single(float("inf"))),
            ("int f(int a) { return static_cast<float>(a) == a - 1; }", (16777217,), 1),
            # A bool is true for anything but zero, and an int in arithmetic.
            ("bool f(double x) { return x; }", (0.5,), True),
            ("int f(double x) { const bool on = x; return on + on; }", (0.5,), 2),
            ("int f(double x) { return -static_cast<bool>(x) + !x; }", (-3.0,), -1),
            ("bool f(int a) { return a > 1 && a < 3; }", (2,), True),
            # A ?: has the type both its branches convert to, whichever runs.
            ("double f(int a) { return (a > 0 ? a : 0.5) / 2; }", (3,), 1.5),
            ("int f(int a) { return (a > 0 ? 7 : 0.5f) / 2 * 2; }", (1,), 7),
            ("int f(int a) { return (a > 0 ? 7 : 2) / 2 * 2; }", (1,), 6),
            ("int f(int a) { return (a > 0 ? true : false) + (a > 0 ? true : 2); }", (1,), 2),
            ("int f(int a) { return - -a; }", (4,), 4),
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
               "const float kD = kA / 2;\nconst char* const kName = \"x\";\n    static constexpr int kE = 2;\n" \
               "const bool kF = 0.5;\nconst float kG = 0.29;\n"
        found = cppformula.constants(text, "test.h", "Game")
        self.assertEqual(found,
                         {"kA": 7, "Game::kA": 7, "kB": 0.5, "Game::kB": 0.5, "kC": 22, "Game::kC": 22,
                          "kD": 3.0, "Game::kD": 3.0, "kE": 2, "Game::kE": 2, "kF": True, "Game::kF": True,
                          "kG": 0.28999999165534973, "Game::kG": 0.28999999165534973})
        self.assertEqual({name: type(value).__name__ for name, value in found.items() if "::" not in name},
                         {"kA": "int", "kB": "float", "kC": "int", "kD": "Single", "kE": "int", "kF": "bool",
                          "kG": "Single"})
        # A constant read by a formula keeps its type there.
        self.assertEqual(run("int f(int a) { return a * kG; }", 100, constants=found), 29)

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
            # ++ and -- are not run: --a is no -(-a).
            ("int f(int a) { return --a; }", "test.cpp (f): prefix -- not understood"),
            ("int f(int a) { ++a; return a; }", "test.cpp (f): prefix ++ not understood"),
            ("int f(int a) { int b = a++; return b; }", "test.cpp (f): postfix ++ not understood"),
            ("int f(int a) { return a--; }", "test.cpp (f): postfix -- not understood"),
            ("double f(int a) { return 1.5L * a; }", "test.cpp (f): number 1.5L not understood"),
            # A branch that does not run is read all the same.
            ("int f(int a) { if (a > 5) { return kMissing; } return a; }", "test.cpp (f): unknown name kMissing"),
            ("int f(int a) { if (a < 5) { return 0; } else { return roll(a); } }",
             "test.cpp (f): unknown function roll"),
            ("int f(int a) { return a > 5 && std::max(a, kMissing) > 0; }", "test.cpp (f): unknown name kMissing"),
            ("int f(int a) { return a > 5 ? static_cast<int>(kMissing) : a; }",
             "test.cpp (f): unknown name kMissing"),
            # What a branch of a ?: holds must be known to know the type of the whole.
            ("int f(int a) { return a > 5 ? roll(a) : a; }", "test.cpp (f): ?: with a branch of a type not known"),
        ]
        for source, message in cases:
            with self.subTest(source=source):
                with self.assertRaises(cppformula.RuleMissing) as missing:
                    run(source, 1)
                self.assertEqual(str(missing.exception), message)


if __name__ == "__main__":
    unittest.main()
