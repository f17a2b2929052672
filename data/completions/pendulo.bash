# bash completion for pendulo(1). Project, task and setting names come from `pendulo __complete`.

_pendulo_report_options='--period --date --search --project --task --invoiced'

_pendulo_options() {
    case $1 in
        start | update | stop | toggle | resume | show | delete | sync | doctor) ;;
        status) echo --json ;;
        report) echo "$_pendulo_report_options --duration-format --uids" ;;
        add) echo --from --to --invoiced ;;
        edit) echo --from --to --text --invoiced ;;
        merge) echo --invoiced ;;
        invoice) echo "--undo $_pendulo_report_options" ;;
        export) echo "--format --output -o $_pendulo_report_options" ;;
        import) echo --from --dry-run ;;
        dropbox) echo --code --token ;;
        settings) ;;
    esac
    echo -h --help --help-all
}

# Offers the lines of a command's output that start with the word being completed.
_pendulo_names() {
    local IFS=$'\n' name
    COMPREPLY=()
    while IFS= read -r name; do
        [[ -n $name ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done < <("$@" 2>/dev/null)
}

_pendulo() {
    local cur prev program verb i
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    program=${COMP_WORDS[0]}

    # The verb is the first word after the program name.
    verb=
    if ((COMP_CWORD > 1)); then
        verb=${COMP_WORDS[1]}
    fi

    if [[ -z $verb ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '--help -h --version -v' -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$("$program" __complete verbs 2>/dev/null) help" -- "$cur")
        fi
        return
    fi

    case $prev in
        --period) mapfile -t COMPREPLY < <(compgen -W 'day week month all' -- "$cur"); return ;;
        --invoiced) mapfile -t COMPREPLY < <(compgen -W 'yes no' -- "$cur"); return ;;
        --format) mapfile -t COMPREPLY < <(compgen -W 'csv xml' -- "$cur"); return ;;
        --duration-format) mapfile -t COMPREPLY < <(compgen -W 'formatted minutes decimal' -- "$cur"); return ;;
        --project) _pendulo_names "$program" __complete projects "$cur"; return ;;
        --task) _pendulo_names "$program" __complete tasks "$cur"; return ;;
        --output | -o) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
        --from) [[ $verb == import ]] && mapfile -t COMPREPLY < <(compgen -W 'xml timewarrior toggl hamster watson watson-log' -- "$cur"); return ;;
        --date | --to | --text | --search | --token) return ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_pendulo_options "$verb")" -- "$cur")
        return
    fi

    # The verb's first plain argument.
    local plain=0
    for ((i = 2; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} != -* ]] && plain=$((plain + 1))
    done
    case $verb in
        help) ((plain == 0)) && mapfile -t COMPREPLY < <(compgen -W "$("$program" __complete verbs 2>/dev/null)" -- "$cur") ;;
        show) ((plain == 0)) && mapfile -t COMPREPLY < <(compgen -W 'main report preferences' -- "$cur") ;;
        dropbox) ((plain == 0)) && mapfile -t COMPREPLY < <(compgen -W 'connect status disconnect' -- "$cur") ;;
        settings) ((plain == 0)) && _pendulo_names "$program" __complete settings "$cur" ;;
        import) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    esac
}

complete -F _pendulo pendulo
