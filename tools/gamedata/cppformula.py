"""Runs functions of the game's C++ sources in Python, so that a simulation plays the
formulas the game has, not copies of them that a change of the game leaves behind.

It understands the little C++ such formulas are written in: a function's parameters of
integer, floating or other types; declarations with "=", assignments (=, +=, -=, *=,
/=), if and else, return, and calls for their effect only of functions named in
NO_EFFECT (a log line); expressions of numbers, strings, names (a::b), calls of named
functions and of methods (a->b(), a.b()), static_cast to a number type, unary - + !,
* / % + -, comparisons, && ||, and ?: -- with C++'s integer division and remainder and
truncation on conversion to an integer. Anything else (a loop, an unknown name or
function, a function that is not there) raises RuleMissing naming it and where."""

import math
import re


class RuleMissing(Exception):
    """A rule the simulation reads from the game is not where it looks, or not in a form
    it understands."""


INTEGRAL = {"int", "long", "short", "unsigned", "signed", "char", "bool", "size_t", "int64_t", "int32_t",
            "uint64_t", "uint32_t"}
FLOATING = {"float", "double"}
QUALIFIERS = {"const", "constexpr", "static", "inline"}
NO_EFFECT = {"engine::log"}
# Statements this reader does not run.
UNKNOWN_STATEMENTS = {"for", "while", "do", "switch", "case", "default", "break", "continue", "goto", "try", "throw",
                      "else"}
BUILTINS = {
    "std::max": max,
    "std::min": min,
    "std::abs": abs,
}

_TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<number>(?:\d+\.\d*|\.\d+|\d+)(?:[eE][-+]?\d+)?[fFlLuU]*)
  | (?P<string>"(?:[^"\\\n]|\\.)*")
  | (?P<char>'(?:[^'\\\n]|\\.)*')
  | (?P<name>[A-Za-z_]\w*)
  | (?P<op>->|::|<=|>=|==|!=|&&|\|\||\+=|-=|\*=|/=|.)
""", re.X | re.S)

_BINARY = {"||": 1, "&&": 2, "==": 3, "!=": 3, "<": 4, "<=": 4, ">": 4, ">=": 4, "+": 5, "-": 5, "*": 6,
           "/": 6, "%": 6}


def kind_of(type_words):
    """"int", "float", or None (a pointer, a reference to an object, a string) of a type."""
    if "*" in type_words or "&" in type_words:
        return None
    words = [w for w in type_words if w not in QUALIFIERS]
    if words and all(w in INTEGRAL for w in words):
        return "int"
    if words and words[-1] in FLOATING:
        return "float"
    return None


def converted(kind, value, where):
    if kind == "int":
        if isinstance(value, float):
            if not math.isfinite(value):
                raise RuleMissing(f"{where}: {value} converted to an integer")
            return int(value)
        return int(value)
    if kind == "float":
        return float(value)
    return value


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


_OPERATIONS = {
    "+": lambda a, b, w: a + b,
    "-": lambda a, b, w: a - b,
    "*": lambda a, b, w: a * b,
    "/": _divide,
    "%": _remainder,
    "<": lambda a, b, w: int(a < b),
    "<=": lambda a, b, w: int(a <= b),
    ">": lambda a, b, w: int(a > b),
    ">=": lambda a, b, w: int(a >= b),
    "==": lambda a, b, w: int(a == b),
    "!=": lambda a, b, w: int(a != b),
}


class _Frame:
    """A run of a function: its locals, the names and functions it may use."""

    def __init__(self, where, local, constants, functions, kinds=None):
        self.where = where
        self.local = local
        self.kinds = kinds or {}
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
    to f(frame) -> None, or ("return", value) when it returns."""

    def __init__(self, tokens, where):
        self.tokens = tokens
        self.where = where
        self.ahead = []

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

    # -- expressions --
    def expression(self):
        condition = self.binary(1)
        if not self.at("?"):
            return condition
        self.take()
        then = self.expression()
        self.expect(":")
        otherwise = self.expression()
        return lambda f: then(f) if condition(f) else otherwise(f)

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
            return lambda f: int(bool(left(f)) and bool(right(f)))
        if op == "||":
            return lambda f: int(bool(left(f)) or bool(right(f)))
        operation = _OPERATIONS[op]
        return lambda f: operation(left(f), right(f), where)

    def unary(self):
        if self.at("-"):
            self.take()
            operand = self.unary()
            return lambda f: -operand(f)
        if self.at("+"):
            self.take()
            return self.unary()
        if self.at("!"):
            self.take()
            operand = self.unary()
            return lambda f: int(not operand(f))
        return self.postfix(*self.primary())

    def primary(self):
        """(closure, name path or None)."""
        kind, value = self.take()
        if kind == "number":
            number = self.number(value)
            return (lambda f: number), None
        if kind == "string":
            text = re.sub(r"\\(.)", r"\1", value[1:-1])
            return (lambda f: text), None
        if value == "(" and kind == "op":
            inner = self.expression()
            self.expect(")")
            return inner, None
        if kind != "name":
            raise RuleMissing(f"{self.where}: expression not understood at {value!r}")
        if value == "static_cast":
            return self.cast(), None
        path = value
        while self.at("::") and self.peek(1)[0] == "name":
            self.take()
            path += "::" + self.take()[1]
        return (lambda f: f.name(path)), path

    @staticmethod
    def number(text):
        digits = text.rstrip("fFlLuU")
        return float(digits) if any(c in digits for c in ".eE") else int(digits)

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
        return lambda f: converted(kind, operand(f), where)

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
        while True:
            if self.at("("):
                arguments = self.arguments()
                value = self.call(value, path, arguments)
                path = None
            elif self.at("->") or self.at("."):
                self.take()
                kind, member = self.take()
                if kind != "name":
                    self.fail("member")
                value, path = self.member(value, member), ("member", member)
            else:
                return value

    def call(self, callee, path, arguments):
        if isinstance(path, str):
            if path in NO_EFFECT:
                return lambda f: None
            return lambda f: f.function(path)(*(a(f) for a in arguments))
        if isinstance(path, tuple):
            return lambda f: callee(f)(*(a(f) for a in arguments))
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
        return get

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
        where = self.where

        def run(f):
            f.local[name] = converted(kind, value(f), where)
            f.kinds[name] = kind
        return run

    def assignment(self):
        name = self.take()[1]
        op = self.take()[1]
        value = self.expression()
        self.expect(";")
        where = self.where
        operation = _OPERATIONS.get(op[0]) if op != "=" else None

        def run(f):
            if name not in f.local:
                raise RuleMissing(f"{where}: assignment to {name}, no local of the function")
            new = value(f) if operation is None else operation(f.local[name], value(f), where)
            f.local[name] = converted(f.kinds.get(name), new, where)
        return run


# A definition: its return type at the start of a line, the name, the parameters, "{".
_DEFINITION = r"^[ \t]*(?:(?:static|inline|constexpr)\s+)*" \
              r"(?P<type>(?!return\b|else\b)[A-Za-z_][\w:]*(?:\s*[*&])?)\s+{name}\s*" \
              r"\((?P<parameters>[^)]*)\)\s*(?:const\s*)?(?:noexcept\s*)?\{{"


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
        self.body = _Parser(_tokens(text, match.end() - 1), self.where).block()
        self.constants = constants or {}
        self.functions = functions or {}

    def __call__(self, *arguments, functions=None):
        if len(arguments) != len(self.parameters):
            raise RuleMissing(f"{self.where}: {len(arguments)} arguments for {len(self.parameters)} parameters")
        local = {name: converted(kind, value, self.where) for (kind, name), value in zip(self.parameters, arguments)}
        kinds = {name: kind for kind, name in self.parameters}
        known = dict(self.functions, **functions) if functions else self.functions
        result = self.body(_Frame(self.where, local, self.constants, known, kinds))
        if result is None:
            raise RuleMissing(f"{self.where}: ends without returning a value")
        return converted(self.result, result[1], self.where)


class Expression:
    """One C++ expression, evaluated with the names and functions given."""

    def __init__(self, text, where, constants=None, functions=None):
        self.where = where
        parser = _Parser(_tokens(text, 0), where)
        self.value = parser.expression()
        if parser.peek()[0] != "end":
            parser.fail("expression")
        self.constants = constants or {}
        self.functions = functions or {}

    def __call__(self, names=None, functions=None):
        known = dict(self.functions, **functions) if functions else self.functions
        return self.value(_Frame(self.where, dict(names or {}), self.constants, known))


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
