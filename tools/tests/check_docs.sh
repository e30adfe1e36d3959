#!/usr/bin/env bash
# The man pages and bash completions say what the tools' --help says: every
# option a tool (or one of its commands) lists in its help appears in its man
# page and its completion; the man pages format without warnings; completion
# offers the commands and a command's options.
#   check_docs.sh DOCS_DIR TOOL_PATH...
set -uo pipefail
docs=$1
shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Long options in a help text, without the ones every parser adds.
options_in() { grep -oE -- '--[a-z][a-z0-9-]*' | grep -vxE -- '--help|--version|--help-all' | sort -u; }

for tool in "$@"; do
    name=$(basename "$tool")
    page=$docs/man/$name.1
    completion=$docs/completions/$name
    [[ -f $page ]] || { fail "$name has no man page"; continue; }
    [[ -f $completion ]] || { fail "$name has no bash completion"; continue; }

    help=$("$tool" --help) || fail "$name --help exits with $?"
    # Commands are listed in the help's command section, one per line, first word.
    commands=$(printf '%s\n' "$help" | awk '/^(Commands|Subcommands):/{on=1; next} on && /^  [a-z]/{print $1} on && /^$/{on=0}')
    for c in $commands; do
        sub=$("$tool" "$c" --help) || fail "$name $c --help exits with $?"
        help+=$'\n'"$sub"
        grep -qE "^\.(B|TP|SS).*\b$c\b|^\.B $c$" "$page" || fail "$name.1 does not describe the command $c"
        grep -qw -- "$c" "$completion" || fail "the completion of $name does not offer $c"
    done
    # The page writes a dash as \- where it means a hyphen-minus.
    text=$(sed 's/\\-/-/g' "$page")
    for o in $(printf '%s\n' "$help" | options_in); do
        grep -qwF -- "$o" <<<"$text" || fail "$name.1 does not mention $o"
        grep -qw -- "$o" "$completion" || fail "the completion of $name does not offer $o"
    done

    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "$name.1 formats with warnings: $warnings"

    # Completion as bash runs it: the commands first, then a command's options.
    func=$(grep -oE 'complete .* -F [_a-z]+' "$completion" | awk '{print $NF}')
    # shellcheck disable=SC1090
    source "$completion"
    COMP_WORDS=("$name" "")
    COMP_CWORD=1
    COMPREPLY=()
    "$func"
    offered=" ${COMPREPLY[*]} "
    for c in $commands; do
        [[ $offered == *" $c "* ]] || fail "completing '$name ' does not offer $c"
    done
    first=$(printf '%s\n' "$commands" | head -1)
    if [[ -n $first ]]; then
        COMP_WORDS=("$name" "$first" "--")
        COMP_CWORD=2
    else
        COMP_WORDS=("$name" "--")
        COMP_CWORD=1
    fi
    COMPREPLY=()
    "$func"
    [[ " ${COMPREPLY[*]} " == *" --help "* ]] || fail "completing '${COMP_WORDS[*]}' does not offer --help"
done
[[ $failures -eq 0 ]] && echo "man pages and completions agree with --help of: $*"
exit $((failures > 0))
