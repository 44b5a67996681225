# Reads clang's text dump of a target's sources compiled in one batch
# (clang -fsyntax-only -Xclang -ast-dump) and prints a line for every name
# that one of those sources keeps file-local and another file of the batch
# declares too where a call that finds the one may find the other:
#   NAME<tab>SOURCES THAT KEEP IT FILE-LOCAL<tab>OTHER FILES DECLARING IT
# (paths apart by spaces; another file's declaration under another name is
# followed by "(as ITS NAME)", and by the using namespace that brings it in,
# if one does). File-local: a function or variable at namespace scope with
# internal linkage, that is in an anonymous namespace, declared static, or a
# const variable neither extern nor inline. NAME is the one a call finds:
# its named namespaces, since an anonymous namespace's members are found
# from the namespace around it. In one batch two such variables fail to
# compile, but two functions of other parameters become overloads, and a
# call that another source makes from its own anonymous namespace finds the
# file-local function first (that namespace is one for the whole batch) and
# silently takes it, even beside a function of that name and those
# parameters in a header. So does a call from within the file-local name's
# namespace to a function of a namespace around it: the file-local one,
# found first, hides it. A using namespace brings the names of the
# namespace it names into the innermost namespace around both, for the
# calls within its scope (at namespace scope, the rest of the batch): so it
# can make such names meet too. Operators are left out: they are
# overloaded on purpose and found through their operands.
#
#   awk -v sources=FILE -f file_local_names.awk DUMP
# FILE: the batch's sources, one path a line (its #include lines). Only
# what they keep file-local is checked, against every file's declarations;
# a file-local function made by a macro is taken for the macro's header's,
# where the dump places it, and left out.
#
# The dump is a tree, a node a line: "| " or "  " per level above, then "|-"
# or "`-", then the node's kind and address, and for most nodes the source
# range "<BEGIN, END>" and for declarations their own location. A location
# names its file only when it differs from the location printed before it
# (else "line:L:C" or "col:C"), so the file is followed through every line
# that may name one; its range and own location are read, never the types
# after them, which may hold paths too ("(lambda at /x.cpp:3:4)").
#
# Namespaces are written as the prefix of their members' names: "" for the
# global one, "Engine::Platform::" for another.

BEGIN {
  while ((getline path < sources) > 0)
    own[path] = 1
  close(sources)
  file = ""
  namespaceScope[0] = 1
  scopeName[0] = ""
}

# The file a location names, or the current one for "line:", "col:" and
# an invalid location; it becomes the current one.
function locate(loc) {
  if (loc ~ /^(line|col):/ || loc ~ /^\001/)
    return file
  if (match(loc, /:[0-9]+:[0-9]+$/))
    file = substr(loc, 1, RSTART - 1)
  return file
}

# Follows the locations of the node's text (its line after the tree's
# drawing): returns the file of its first location, the text after its
# range in `after` (without the own location of a declaration).
function follow(text, scan,    s, p, parts, n, i, first, word) {
  after = ""
  s = text
  gsub(/<invalid sloc>/, "\001", s)
  gsub(/<scratch space>/, "\002", s)
  gsub(/<built-in>/, "\003", s)
  if (!match(s, /^[A-Za-z]+ 0x[0-9a-f]+( [a-z]+ 0x[0-9a-f]+)* </))
    return file
  s = substr(s, RLENGTH + 1)
  p = index(s, ">")
  if (p == 0)
    return file
  after = substr(s, p + 1)
  if (!scan)
    first = file
  n = split(substr(s, 1, p - 1), parts, ", ")
  for (i = 1; i <= n; i++) {
    if (scan)
      word = locate(parts[i])
    if (i == 1 && scan)
      first = word
  }
  if (match(after, /^ (line:|col:|\/|\001|\002|\003)[^ ]*/)) {
    if (scan)
      locate(substr(after, 2, RLENGTH - 1))
    after = substr(after, RLENGTH + 1)
  }
  return first
}

# A variable's type (without the quotes) is const itself, not only what it
# points to: "const int", "const char[4]", "const char *const".
function constType(type) {
  while (gsub(/<[^<>]*>/, "", type))
    ;
  while (sub(/ ?\[[^][]*\]$/, "", type))
    ;
  if (type ~ /[*&)] ?const$/)
    return 1
  return type ~ /^const / && type !~ /[*&(]/
}

# A "using namespace N" (not the one clang adds for an anonymous
# namespace), whose text after its location is " Namespace ADDRESS 'N'":
# for a call from within the scope from (a namespace, or a function within
# the namespace holds), N's names are found as if in the innermost
# namespace around both holds and N.
function noteDirective(from, holds, at,    address, named, seen) {
  if (!match(after, /^ Namespace 0x[0-9a-f]+ /))
    return
  address = substr(after, 12, RLENGTH - 12)
  if (!(address in namespaceAt))
    return
  named = namespaceAt[address]
  seen = named SUBSEP from
  if (seen in directiveSeen)
    return
  directiveSeen[seen] = 1
  ++directiveCount
  directiveNames[directiveCount] = named
  directiveFrom[directiveCount] = from
  directiveTurn[directiveCount] = around(holds, named)
  directiveFile[directiveCount] = at
}

{
  depth = match($0, /^[| `]*[|`]-/) ? RLENGTH / 2 : 0
  text = depth ? substr($0, RLENGTH + 1) : $0
  scan = index(text, "/") || index(text, "<scratch space>") || index(text, "<built-in>")
  if (!namespaceScope[depth - 1] || depth == 0) {
    namespaceScope[depth] = depth == 0
    if (substr(text, 1, 19) == "UsingDirectiveDecl ") {
      # In a function: it holds there only, which is within the
      # innermost namespace around it.
      at = follow(text, scan)
      for (d = depth - 1; d > 0 && !namespaceScope[d]; d--)
        ;
      noteDirective(scopeName[d] "{}::", scopeName[d], at)
    } else if (scan) {
      follow(text, 1)
    }
    next
  }
  # A node at namespace scope.
  kind = substr(text, 1, index(text, " ") - 1)
  at = follow(text, scan)
  namespaceScope[depth] = 0
  if (kind == "NamespaceDecl" || kind == "LinkageSpecDecl" || kind == "FunctionTemplateDecl" ||
      kind == "VarTemplateDecl") {
    # Their members (a template's: its pattern and instances) are at its
    # scope; a named namespace's within its name.
    namespaceScope[depth] = 1
    anonymous[depth] = anonymous[depth - 1]
    scopeName[depth] = scopeName[depth - 1]
    if (kind == "NamespaceDecl") {
      name = after
      sub(/ inline$/, "", name)
      sub(/^ /, "", name)
      if (name == "")
        anonymous[depth] = 1
      else
        scopeName[depth] = scopeName[depth - 1] name "::"
      # A using namespace names the namespace by its first declaration.
      split(text, words, " ")
      namespaceAt[words[2]] = scopeName[depth]
    }
    next
  }
  if (kind == "UsingDirectiveDecl") {
    noteDirective(scopeName[depth - 1], scopeName[depth - 1], at)
    next
  }
  if (kind != "FunctionDecl" && kind != "VarDecl")
    next
  # " [flags] NAME 'TYPE'[:'TYPE'] [storage and other words]"
  q = index(after, " '")
  if (q == 0)
    next
  name = substr(after, 2, q - 2)
  if (name ~ /^implicit /)
    next
  while (sub(/^(used|referenced|invalid|constexpr|consteval|hidden|imported) /, "", name))
    ;
  # Operators are overloaded on purpose, and found by their operands.
  if (name == "" || name ~ /^operator[^A-Za-z0-9_]/)
    next
  key = scopeName[depth - 1] name
  if (!(key in scopeOf)) {
    scopeOf[key] = scopeName[depth - 1]
    keysOf[name] = keysOf[name] "\t" key
  }
  if (!((key, at) in declared)) {
    declared[key, at] = 1
    where[key] = where[key] "\t" at
  }
  if (!(at in own) || ((key, at) in local))
    next
  type = substr(after, q + 2)
  type = substr(type, 1, index(type, "'") - 1)
  tail = after
  sub(/^.*'/, "", tail)
  isLocal = anonymous[depth - 1] || tail ~ /(^| )static( |$)/
  # A const variable declared extern before ("prev") keeps that linkage.
  if (!isLocal && kind == "VarDecl" && tail !~ /(^| )(extern|inline)( |$)/ && text !~ / prev 0x[0-9a-f]+ </)
    isLocal = constType(type)
  if (isLocal) {
    local[key, at] = 1
    locals[++localCount] = key SUBSEP at
  }
}

# Whether namespace inner is outer or within it.
function within(inner, outer) {
  return substr(inner, 1, length(outer)) == outer
}

# The innermost namespace around both.
function around(a, b,    pa, pb, n, i, out) {
  n = split(a, pa, "::")
  split(b, pb, "::")
  out = ""
  for (i = 1; i < n && pa[i] == pb[i]; i++)
    out = out pa[i] "::"
  return out
}

# The places a name of a namespace is found from, and at which namespace's
# turn as a call looks outwards: its own namespace from within it, and for
# each using namespace that names it, the scope that holds the using (a
# function: a place of its own within its namespace), at the turn of the
# innermost namespace around both. Kept in from[], turn[], by[] (the
# directive, 0 for none); returns their count.
function places(scope, from, turn, by,    n, i) {
  n = 1
  from[1] = turn[1] = scope
  by[1] = 0
  for (i = 1; i <= directiveCount; i++) {
    if (directiveNames[i] != scope)
      continue
    ++n
    from[n] = directiveFrom[i]
    turn[n] = directiveTurn[i]
    by[n] = i
  }
  return n
}

function describe(directive,    named) {
  named = directiveNames[directive]
  return "using namespace " substr(named, 1, length(named) - 2) " in " directiveFile[directive]
}

# Whether a call can find both a file-local name of namespace mine and
# another of namespace theirs, the file-local one first or together: made
# from where both are found, the other's turn no sooner than the
# file-local's. "" when it cannot; else " " when the namespaces alone make
# it, or the using namespaces that do. (The file-local name's own using
# namespace alone never does: the namespace it brings the name to is
# around the name's own.)
function meet(mine, theirs,    n, m, i, j, fromL, turnL, byL, fromD, turnD, byD, how) {
  n = places(mine, fromL, turnL, byL)
  m = places(theirs, fromD, turnD, byD)
  how = ""
  for (i = 1; i <= n; i++) {
    for (j = 1; j <= m; j++) {
      if (!(within(fromL[i], fromD[j]) || within(fromD[j], fromL[i])) || !within(turnL[i], turnD[j]))
        continue
      if (!byL[i] && !byD[j])
        return " "
      if (how == "")
        how = byL[i] && byD[j] ? describe(byL[i]) " and " describe(byD[j]) : describe(byL[i] ? byL[i] : byD[j])
    }
  }
  return how
}

END {
  for (i = 1; i <= localCount; i++) {
    split(locals[i], pair, SUBSEP)
    key = pair[1]
    if (key in reported)
      continue
    reported[key] = 1
    name = substr(key, length(scopeOf[key]) + 1)
    n = split(substr(where[key], 2), files, "\t")
    mine = ""
    mineCount = 0
    for (j = 1; j <= n; j++) {
      if ((key, files[j]) in local) {
        mine = mine " " files[j]
        ++mineCount
      }
    }
    others = ""
    k = split(substr(keysOf[name], 2), keys, "\t")
    for (j = 1; j <= k; j++) {
      how = meet(scopeOf[key], scopeOf[keys[j]])
      if (how == "")
        continue
      n = split(substr(where[keys[j]], 2), files, "\t")
      for (f = 1; f <= n; f++) {
        if (keys[j] == key && (key, files[f]) in local)
          continue
        # A file's own names in two namespaces meet in it alone too.
        if (mineCount == 1 && mine == " " files[f])
          continue
        others = others " " files[f]
        if (keys[j] != key)
          others = others " (as " keys[j] (how == " " ? "" : ", through " how) ")"
      }
    }
    if (mineCount < 2 && others == "")
      continue
    print key "\t" substr(mine, 2) "\t" substr(others, 2)
  }
}
