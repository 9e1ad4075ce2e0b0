"""Runs functions of the game's C++ sources in Python, so that a simulation plays the
formulas the game has, not copies of them that a change of the game leaves behind.

It understands the little C++ such formulas are written in: a function's parameters of
integer, floating or other types; declarations with "=", assignments (=, +=, -=, *=,
/=), if and else, return, and calls for their effect only of functions named in
NO_EFFECT (a log line); expressions of numbers, strings, names (a::b), calls of named
functions and of methods (a->b(), a.b()), static_cast to a number type, unary - + !,
* / % + -, comparisons, && ||, and ?: -- with C++'s types: bool, int, float (IEEE single)
and double, the usual arithmetic conversions, integer division and remainder, truncation
on conversion to an integer, and a ?: of the type both its branches convert to. Every
name and function a function reads, on every branch, is checked before it first runs.
Anything else (a loop, ++ or --, an unknown name or function, a ?: with a branch of a
type not known, a function that is not there) raises RuleMissing naming it and where."""

import math
import re
import struct


class RuleMissing(Exception):
    """A rule the simulation reads from the game is not where it looks, or not in a form
    it understands."""


class Single(float):
    """A C++ float: the value rounded to IEEE single precision (one too large for it is
    infinite)."""

    __slots__ = ()

    def __new__(cls, value):
        try:
            rounded = struct.unpack("f", struct.pack("f", value))[0]
        except OverflowError:
            rounded = math.copysign(math.inf, value)
        return super().__new__(cls, rounded)


INTEGRAL = {"int", "long", "short", "unsigned", "signed", "char", "size_t", "int64_t", "int32_t",
            "uint64_t", "uint32_t"}
FLOATING = {"float", "double"}
# The arithmetic types, by the rank of the usual arithmetic conversions.
RANKS = {"bool": 0, "int": 1, "float": 2, "double": 3}
QUALIFIERS = {"const", "constexpr", "static", "inline"}
NO_EFFECT = {"engine::log"}
# Statements this reader does not run.
UNKNOWN_STATEMENTS = {"for", "while", "do", "switch", "case", "default", "break", "continue", "goto", "try", "throw",
                      "else"}

def _builtin(function, promotes):
    """A function of std:: whose value has the type its arguments share (an int for a
    bool, where the function promotes its argument)."""
    def run(*arguments):
        kinds = [value_kind(a) for a in arguments]
        kind = kinds[0] if kinds else None
        for other in kinds[1:]:
            kind = _common(kind, other)
        kind = _promoted(kind) if promotes else kind
        return converted(kind, function(*arguments), "std::")
    run.promotes = promotes
    return run


BUILTINS = {
    "std::max": _builtin(max, False),
    "std::min": _builtin(min, False),
    "std::abs": _builtin(abs, True),
}

_TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<number>(?:\d+\.\d*|\.\d+|\d+)(?:[eE][-+]?\d+)?[fFlLuU]*)
  | (?P<string>"(?:[^"\\\n]|\\.)*")
  | (?P<char>'(?:[^'\\\n]|\\.)*')
  | (?P<name>[A-Za-z_]\w*)
  | (?P<op>->|::|\+\+|--|<=|>=|==|!=|&&|\|\||\+=|-=|\*=|/=|.)
""", re.X | re.S)

_BINARY = {"||": 1, "&&": 2, "==": 3, "!=": 3, "<": 4, "<=": 4, ">": 4, ">=": 4, "+": 5, "-": 5, "*": 6,
           "/": 6, "%": 6}


def kind_of(type_words):
    """"bool", "int", "float", "double", or None (a pointer, a reference to an object, a
    string) of a type."""
    if "*" in type_words or "&" in type_words:
        return None
    words = [w for w in type_words if w not in QUALIFIERS]
    if words == ["bool"]:
        return "bool"
    if words and all(w in INTEGRAL for w in words):
        return "int"
    if words and words[-1] in FLOATING:
        return words[-1]
    return None


def value_kind(value):
    """The arithmetic type a value holds, or None."""
    if isinstance(value, bool):
        return "bool"
    if isinstance(value, int):
        return "int"
    if isinstance(value, Single):
        return "float"
    if isinstance(value, float):
        return "double"
    return None


def _promoted(kind):
    """The type of a value of that type in arithmetic: a bool is an int there."""
    return "int" if kind == "bool" else kind


def _common(a, b):
    """The type both types convert to (a ?:'s; bool only of two bools), None when one is
    no arithmetic type."""
    if a is None or b is None:
        return None
    return max(a, b, key=RANKS.get)


def converted(kind, value, where):
    if kind is None:
        return value
    if kind == "bool":
        return bool(value)
    if kind == "int":
        if isinstance(value, float):
            if not math.isfinite(value):
                raise RuleMissing(f"{where}: {value} converted to an integer")
            return int(value)
        return int(value)
    if kind == "float":
        return Single(value)
    return float(value)


def _tokens(text, start):
    """(kind, text) of the tokens of text from start on, without spaces and comments."""
    at = start
    while at < len(text):
        match = _TOKEN.match(text, at)
        at = match.end()
        kind = match.lastgroup
        if kind not in ("space", "comment"):
            yield kind, match.group(kind)


def _divide(a, b, where):
    if b == 0:
        raise RuleMissing(f"{where}: division by zero")
    if isinstance(a, float) or isinstance(b, float):
        return a / b
    quotient = abs(a) // abs(b)
    return quotient if (a < 0) == (b < 0) else -quotient


def _remainder(a, b, where):
    if isinstance(a, float) or isinstance(b, float):
        raise RuleMissing(f"{where}: % of a floating value")
    return a - b * _divide(a, b, where)


_ARITHMETIC = {
    "+": lambda a, b, w: a + b,
    "-": lambda a, b, w: a - b,
    "*": lambda a, b, w: a * b,
    "/": _divide,
    "%": _remainder,
}
_COMPARISONS = {
    "<": lambda a, b: a < b,
    "<=": lambda a, b: a <= b,
    ">": lambda a, b: a > b,
    ">=": lambda a, b: a >= b,
    "==": lambda a, b: a == b,
    "!=": lambda a, b: a != b,
}


def _operands(op, a, b, where):
    """Both operands converted to the type they meet in (the usual arithmetic
    conversions), and that type."""
    kind = _promoted(_common(value_kind(a), value_kind(b)))
    if kind is None:
        raise RuleMissing(f"{where}: {op} of a value that is no number")
    return converted(kind, a, where), converted(kind, b, where), kind


def operate(op, a, b, where):
    """a op b as C++ computes it: a float operation is rounded to single precision (done
    in double first, which rounds the same for + - * /)."""
    a, b, kind = _operands(op, a, b, where)
    if op in _COMPARISONS:
        return _COMPARISONS[op](a, b)
    return converted(kind, _ARITHMETIC[op](a, b, where), where)


def _signed(sign, value, where):
    """+value or -value: a bool becomes an int."""
    kind = _promoted(value_kind(value))
    if kind is None:
        raise RuleMissing(f"{where}: a sign on a value that is no number")
    value = converted(kind, value, where)
    return converted(kind, -value if sign < 0 else value, where)


def _typed(kind, closure):
    """The closure, noted to give values of that type (None: not known when read)."""
    closure.kind = kind
    return closure


class _Frame:
    """A run of a function: its locals, the names and functions it may use."""

    def __init__(self, where, local, constants, functions):
        self.where = where
        self.local = local
        self.constants = constants
        self.functions = functions

    def name(self, name):
        if name in self.local:
            return self.local[name]
        if name in self.constants:
            return self.constants[name]
        raise RuleMissing(f"{self.where}: unknown name {name}")

    def function(self, name):
        found = self.functions.get(name) or BUILTINS.get(name)
        if found is None:
            raise RuleMissing(f"{self.where}: unknown function {name}")
        return found


class _Parser:
    """Compiles tokens to Python closures: an expression to f(frame) -> value, a statement
    to f(frame) -> None, or ("return", value) when it returns. kinds holds the types of
    the names it knows as it reads (parameters, locals, constants); it notes every other
    name and function it meets, on every branch, in uses."""

    def __init__(self, tokens, where, kinds=None):
        self.tokens = tokens
        self.where = where
        self.ahead = []
        self.kinds = dict(kinds or {})
        self.locals = set()
        self.uses = {}

    # -- tokens --
    def peek(self, offset=0):
        while len(self.ahead) <= offset:
            self.ahead.append(next(self.tokens, ("end", "")))
        return self.ahead[offset]

    def take(self):
        token = self.peek()
        self.ahead.pop(0)
        return token

    def at(self, text, offset=0):
        kind, value = self.peek(offset)
        return value == text and kind in ("op", "name")

    def expect(self, text):
        kind, value = self.take()
        if value != text:
            raise RuleMissing(f"{self.where}: {text!r} expected, found {value!r}")

    def fail(self, what):
        raise RuleMissing(f"{self.where}: {what} not understood at {self.peek()[1]!r}")

    def use(self, what, path):
        if path not in self.locals:
            self.uses.setdefault((what, path), None)

    # -- expressions --
    def expression(self):
        condition = self.binary(1)
        if not self.at("?"):
            return condition
        self.take()
        then = self.expression()
        self.expect(":")
        otherwise = self.expression()
        # Whichever branch runs, the value has the type both convert to.
        kind = _common(then.kind, otherwise.kind)
        if kind is None:
            raise RuleMissing(f"{self.where}: ?: with a branch of a type not known")
        where = self.where
        return _typed(kind, lambda f: converted(kind, then(f) if condition(f) else otherwise(f), where))

    def binary(self, level):
        left = self.unary()
        while True:
            kind, op = self.peek()
            precedence = _BINARY.get(op) if kind == "op" else None
            if precedence is None or precedence < level:
                return left
            self.take()
            right = self.binary(precedence + 1)
            left = self.combine(op, left, right)

    def combine(self, op, left, right):
        where = self.where
        if op == "&&":
            return _typed("bool", lambda f: bool(left(f)) and bool(right(f)))
        if op == "||":
            return _typed("bool", lambda f: bool(left(f)) or bool(right(f)))
        kind = "bool" if op in _COMPARISONS else _promoted(_common(left.kind, right.kind))
        return _typed(kind, lambda f: operate(op, left(f), right(f), where))

    def unary(self):
        where = self.where
        if self.at("++") or self.at("--"):
            raise RuleMissing(f"{where}: prefix {self.peek()[1]} not understood")
        if self.at("-") or self.at("+"):
            sign = -1 if self.take()[1] == "-" else 1
            operand = self.unary()
            return _typed(_promoted(operand.kind), lambda f: _signed(sign, operand(f), where))
        if self.at("!"):
            self.take()
            operand = self.unary()
            return _typed("bool", lambda f: not operand(f))
        return self.postfix(*self.primary())

    def primary(self):
        """(closure, name path or None)."""
        kind, value = self.take()
        if kind == "number":
            number = self.number(value)
            return _typed(value_kind(number), lambda f: number), None
        if kind == "string":
            text = re.sub(r"\\(.)", r"\1", value[1:-1])
            return _typed(None, lambda f: text), None
        if value == "(" and kind == "op":
            inner = self.expression()
            self.expect(")")
            return inner, None
        if kind != "name":
            raise RuleMissing(f"{self.where}: expression not understood at {value!r}")
        if value in ("true", "false"):
            truth = value == "true"
            return _typed("bool", lambda f: truth), None
        if value == "static_cast":
            return self.cast(), None
        path = value
        while self.at("::") and self.peek(1)[0] == "name":
            self.take()
            path += "::" + self.take()[1]
        return _typed(self.kinds.get(path), lambda f: f.name(path)), path

    def number(self, text):
        digits = text.rstrip("fFlLuU")
        if not any(c in digits for c in ".eE"):
            return int(digits)
        suffix = text[len(digits):]
        if suffix in ("f", "F"):
            return Single(float(digits))
        if suffix:
            raise RuleMissing(f"{self.where}: number {text} not understood")
        return float(digits)

    def cast(self):
        self.expect("<")
        words = []
        while not self.at(">"):
            kind, value = self.take()
            if kind == "end":
                self.fail("static_cast")
            words.append(value)
        self.take()
        kind = kind_of(words)
        if kind is None:
            raise RuleMissing(f"{self.where}: static_cast to {' '.join(words)}")
        self.expect("(")
        operand = self.expression()
        self.expect(")")
        where = self.where
        return _typed(kind, lambda f: converted(kind, operand(f), where))

    def arguments(self):
        self.expect("(")
        found = []
        while not self.at(")"):
            found.append(self.expression())
            if not self.at(")"):
                self.expect(",")
        self.take()
        return found

    def postfix(self, value, path):
        if isinstance(path, str) and not self.at("("):
            self.use("name", path)
        while True:
            if self.at("("):
                before = dict(self.uses)
                arguments = self.arguments()
                if path in NO_EFFECT:
                    # A log line's arguments are never worked out.
                    self.uses = before
                value = self.call(value, path, arguments)
                path = None
            elif self.at("->") or self.at("."):
                self.take()
                kind, member = self.take()
                if kind != "name":
                    self.fail("member")
                value, path = self.member(value, member), ("member", member)
            elif self.at("++") or self.at("--"):
                raise RuleMissing(f"{self.where}: postfix {self.peek()[1]} not understood")
            else:
                return value

    def call(self, callee, path, arguments):
        if isinstance(path, str):
            if path in NO_EFFECT:
                return _typed(None, lambda f: None)
            self.use("function", path)
            kind = None
            if path in BUILTINS:
                kinds = [a.kind for a in arguments]
                kind = kinds[0] if kinds else None
                for other in kinds[1:]:
                    kind = _common(kind, other)
                kind = _promoted(kind) if BUILTINS[path].promotes else kind
            return _typed(kind, lambda f: f.function(path)(*(a(f) for a in arguments)))
        if isinstance(path, tuple):
            return _typed(None, lambda f: callee(f)(*(a(f) for a in arguments)))
        raise RuleMissing(f"{self.where}: a call of something without a name")

    def member(self, owner, name):
        where = self.where

        def get(f):
            target = owner(f)
            if isinstance(target, dict) and name in target:
                return target[name]
            if not hasattr(target, name):
                raise RuleMissing(f"{where}: unknown member {name}")
            return getattr(target, name)
        return _typed(None, get)

    # -- statements --
    def block(self):
        self.expect("{")
        statements = []
        while not self.at("}"):
            if self.peek()[0] == "end":
                self.fail("block")
            statements.append(self.statement())
        self.take()

        def run(f):
            for statement in statements:
                result = statement(f)
                if result is not None:
                    return result
            return None
        return run

    def statement(self):
        if self.at("{"):
            return self.block()
        if self.at("if"):
            return self.if_statement()
        if self.at("return"):
            self.take()
            if self.at(";"):
                self.take()
                return lambda f: ("return", None)
            value = self.expression()
            self.expect(";")
            return lambda f: ("return", value(f))
        if self.at("++") or self.at("--"):
            self.unary()
        if self.peek()[0] != "name" or self.peek()[1] in UNKNOWN_STATEMENTS:
            self.fail("statement")
        declared = self.declaration()
        if declared is not None:
            return declared
        if self.peek()[0] == "name" and self.peek(1)[1] in ("=", "+=", "-=", "*=", "/="):
            return self.assignment()
        value = self.expression()
        self.expect(";")

        def run(f):
            value(f)
        return run

    def if_statement(self):
        self.take()
        self.expect("(")
        condition = self.expression()
        self.expect(")")
        then = self.statement()
        otherwise = None
        if self.at("else"):
            self.take()
            otherwise = self.statement()

        def run(f):
            if condition(f):
                return then(f)
            return otherwise(f) if otherwise is not None else None
        return run

    def declaration(self):
        """A declaration's closure, or None when the statement is none."""
        offset = 0
        words = []
        while self.peek(offset)[1] in QUALIFIERS:
            words.append(self.peek(offset)[1])
            offset += 1
        if self.peek(offset)[0] != "name":
            return None
        words.append(self.peek(offset)[1])
        offset += 1
        while self.peek(offset)[1] == "::" and self.peek(offset + 1)[0] == "name":
            offset += 2
        while self.peek(offset)[1] in ("*", "&"):
            words.append(self.peek(offset)[1])
            offset += 1
        if self.peek(offset)[0] != "name" or self.peek(offset + 1)[1] != "=":
            return None
        name = self.peek(offset)[1]
        for _ in range(offset + 2):
            self.take()
        value = self.expression()
        self.expect(";")
        kind = kind_of(words)
        self.kinds[name] = kind
        self.locals.add(name)
        where = self.where

        def run(f):
            f.local[name] = converted(kind, value(f), where)
        return run

    def assignment(self):
        name = self.take()[1]
        op = self.take()[1]
        value = self.expression()
        self.expect(";")
        where = self.where
        if name not in self.locals:
            raise RuleMissing(f"{where}: assignment to {name}, no local of the function")
        kind = self.kinds.get(name)

        def run(f):
            new = value(f) if op == "=" else operate(op[0], f.local[name], value(f), where)
            f.local[name] = converted(kind, new, where)
        return run

    def check(self, names, functions):
        """Every name and function read, whichever branch reads it, is one of those."""
        for what, path in self.uses:
            known = names if what == "name" else functions
            if path not in known and not (what == "function" and path in BUILTINS):
                raise RuleMissing(f"{self.where}: unknown {what} {path}")


# A definition: its return type at the start of a line, the name, the parameters, "{".
_DEFINITION = r"^[ \t]*(?:(?:static|inline|constexpr)\s+)*" \
              r"(?P<type>(?!return\b|else\b)[A-Za-z_][\w:]*(?:\s*[*&])?)\s+{name}\s*" \
              r"\((?P<parameters>[^)]*)\)\s*(?:const\s*)?(?:noexcept\s*)?\{{"


def _kinds(names):
    """The types of named values."""
    return {name: value_kind(value) for name, value in names.items()}


class _Checked:
    """Checks, once for each set of names and functions it is given, that a parse's every
    name and function is among them."""

    def __init__(self, parser, constants, functions):
        self.parser = parser
        self.constants = constants or {}
        self.functions = functions or {}
        self.checked = set()

    def known(self, names, functions):
        known = dict(self.functions, **functions) if functions else self.functions
        key = (frozenset(names), frozenset(known))
        if key not in self.checked:
            self.parser.check(set(names) | set(self.constants), known)
            self.checked.add(key)
        return known


class Formula:
    """A function of a C++ source, callable with its parameters' values. functions maps
    the names it calls (a::b) to Python callables, constants the names it reads."""

    def __init__(self, text, name, where, constants=None, functions=None):
        self.where = f"{where} ({name})"
        match = re.search(_DEFINITION.format(name=re.escape(name)), text, re.M)
        if match is None:
            raise RuleMissing(f"{where}: no function {name}")
        self.result = kind_of(match.group("type").replace("*", " * ").replace("&", " & ").split())
        self.parameters = []
        for parameter in filter(None, (p.strip() for p in match.group("parameters").split(","))):
            words = re.findall(r"[\w:]+|[*&]", parameter.split("=")[0])
            if len(words) < 2:
                raise RuleMissing(f"{self.where}: parameter {parameter!r} not understood")
            self.parameters.append((kind_of(words[:-1]), words[-1]))
        self.constants = constants or {}
        kinds = dict(_kinds(self.constants), **{name: kind for kind, name in self.parameters})
        parser = _Parser(_tokens(text, match.end() - 1), self.where, kinds)
        parser.locals.update(name for _, name in self.parameters)
        self.body = parser.block()
        self.checked = _Checked(parser, self.constants, functions)

    def __call__(self, *arguments, functions=None):
        if len(arguments) != len(self.parameters):
            raise RuleMissing(f"{self.where}: {len(arguments)} arguments for {len(self.parameters)} parameters")
        known = self.checked.known((), functions)
        local = {name: converted(kind, value, self.where) for (kind, name), value in zip(self.parameters, arguments)}
        result = self.body(_Frame(self.where, local, self.constants, known))
        if result is None:
            raise RuleMissing(f"{self.where}: ends without returning a value")
        return converted(self.result, result[1], self.where)


class Expression:
    """One C++ expression, evaluated with the names and functions given."""

    def __init__(self, text, where, constants=None, functions=None):
        self.where = where
        self.constants = constants or {}
        parser = _Parser(_tokens(text, 0), where, _kinds(self.constants))
        self.value = parser.expression()
        if parser.peek()[0] != "end":
            parser.fail("expression")
        self.checked = _Checked(parser, self.constants, functions)

    def __call__(self, names=None, functions=None):
        names = dict(names or {})
        known = self.checked.known(names, functions)
        return self.value(_Frame(self.where, names, self.constants, known))


def constants(text, where, scope=""):
    """The named numbers of a source, "const int kX = ...;" and the like (a class's under
    scope::kX too); one whose value is no expression of numbers and earlier ones is left
    out."""
    found = {}
    pattern = r"^[ \t]*(?:static\s+)?(?:constexpr|const)\s+(?P<type>int|float|double|bool)\s+(?P<name>\w+)" \
              r"\s*=\s*(?P<value>[^;{]+);"
    for match in re.finditer(pattern, text, re.M):
        try:
            value = Expression(match.group("value"), where, found)()
        except RuleMissing:
            continue
        value = converted(kind_of([match.group("type")]), value, where)
        found[match.group("name")] = value
        if scope:
            found[f"{scope}::{match.group('name')}"] = value
    return found
