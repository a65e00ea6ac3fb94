# bash completion for orvo and its companion programs: orvo, orvo-check,
# orvo-import and orvo-ahead. Installed as one file under each program's
# name in bash-completion's completions folder, so that each is loaded when
# its program is first completed; sourcing it once defines all four.
# It needs nothing of the bash-completion package but compgen.

# The word being completed, whole, into REPLY: bash cuts words at '=' and
# ':' as well (COMP_WORDBREAKS), which -LIB= and --leap-day= hold.
_orvo_word() {
  local line=${COMP_LINE:0:COMP_POINT}
  REPLY=${line##*[[:space:]]}
}

# Takes off each reply what bash keeps of the word before its last break,
# since it replaces only the rest.
_orvo_trim() {
  local word=$1 kept=$1 i
  [[ $COMP_WORDBREAKS == *=* ]] && kept=${kept##*=}
  [[ $COMP_WORDBREAKS == *:* ]] && kept=${kept##*:}
  local cut=$((${#word} - ${#kept}))
  ((cut > 0)) || return 0
  for i in "${!COMPREPLY[@]}"; do
    COMPREPLY[i]=${COMPREPLY[i]:cut}
  done
}

# orvo's options; -LIB= completes a folder, which orvo wants with its
# separator at the end.
_orvo() {
  local REPLY dir
  _orvo_word
  local cur=$REPLY
  COMPREPLY=()
  case $cur in
    [-/+][Ll][Ii][Bb]=*)
      local prefix=${cur%%=*}=
      while IFS= read -r dir; do
        COMPREPLY+=("$prefix$dir/")
      done < <(compgen -d -- "${cur#*=}")
      compopt -o nospace 2>/dev/null
      ;;
    -* | +*)
      COMPREPLY=($(compgen -W '-C +C -CD +CD -CF +CF -CL +CL -CE +CE
        -CG +CG -CI +CI -CJ +CJ -CU +CU -CM +CM -CT +CT +D -D -F -I
        -L +L -LB +LB -LE +LE -LR +LR -S +S -LIB=' -- "$cur"))
      if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
        compopt -o nospace 2>/dev/null
      fi
      ;;
  esac
  _orvo_trim "$cur"
}

_orvo_check() {
  local REPLY
  _orvo_word
  local cur=$REPLY
  COMPREPLY=()
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-v -h --help --' -- "$cur"))
  else
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}

_orvo_import() {
  local REPLY
  _orvo_word
  local cur=$REPLY prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case $prev in
    -o | -I)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    -n | --years)
      return  # a name of one's choosing; a span of years such as 2027-2036
      ;;
  esac
  if [[ $cur == -?* ]]; then
    COMPREPLY=($(compgen -W '-o --years -n -I -v --force --keep-going --allow-empty
      -h --help' -- "$cur"))
  else
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}

_orvo_ahead() {
  local REPLY
  _orvo_word
  local cur=$REPLY prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case $prev in
    -A | -B | -t)
      return  # a number of days, a date
      ;;
  esac
  case $cur in
    --leap-day=*)
      COMPREPLY=($(compgen -P --leap-day= -W 'feb28 mar1 skip' \
        -- "${cur#--leap-day=}"))
      ;;
    --month=*)
      return  # a month, YYYY-MM
      ;;
    -*)
      COMPREPLY=($(compgen -W '-A -B -t --no-today --since-last
        --leap-day= --month --month= --monday --sunday -h --help --' \
        -- "$cur"))
      if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
        compopt -o nospace 2>/dev/null
      fi
      ;;
    *)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -d -- "$cur"))
      ;;
  esac
  _orvo_trim "$cur"
}

complete -F _orvo orvo
complete -F _orvo_check orvo-check
complete -F _orvo_import orvo-import
complete -F _orvo_ahead orvo-ahead
