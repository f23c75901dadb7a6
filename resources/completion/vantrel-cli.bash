# bash completion for vantrel-cli: commands, each command's options, the
# values of --format, the drive letters the program itself lists, and file
# names. Installed as bash-completion/completions/vantrel-cli, where
# bash-completion loads it the first time vantrel-cli is completed.

_vantrel_cli_drives() {
    # "D: /dev/sr0 VENDOR MODEL" -> "D"; the image writer is one of them.
    "${1:-vantrel-cli}" drives 2>/dev/null | sed -n 's/^\([A-Z]\):.*/\1/p'
}

_vantrel_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]}
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "drives write verify tags info convert burn check
            --help --version" -- "$cur")
        return 0
    fi

    local command=${COMP_WORDS[1]} options=
    case $command in
        write) options="--drive --volume-id --speed --test --verify --" ;;
        burn)
            options="--drive --volume-id --speed --jobs --profile --loudness --yes --verify
                --fit --fit-floor --split --copies --"
            ;;
        check) options="--profile --volume-id --" ;;
        verify) options="--drive --" ;;
        tags) options="--v1 --v2 --both --set --help --" ;;
        info) options="--help --" ;;
        convert)
            options="--format --mp3-bitrate --mp3-vbr --mp3-quality --mp3-max-vbr
                --wav-rate --wav-bits --wav-channels --wma-codec --wma-format
                --ogg-bitrate --ogg-quality --ape-level --level --loudness --loudness-target --list-wma
                --title --artist --album --track --year --genre --comment --no-tags --help --help-all"
            ;;
        drives) return 0 ;;
        *) ;;
    esac

    # The value of an option that takes one.
    case $prev in
        --drive)
            mapfile -t COMPREPLY < <(compgen -W "$(_vantrel_cli_drives "$program")" -- "${cur^^}")
            return 0
            ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W "wav mp3 wma ogg ape" -- "$cur")
            return 0
            ;;
        --profile)
            mapfile -t COMPREPLY < <(compgen -W "car computer custom" -- "$cur")
            return 0
            ;;
        --loudness)
            mapfile -t COMPREPLY < <(compgen -W "track album off" -- "$cur")
            return 0
            ;;
        --fit-floor)
            mapfile -t COMPREPLY < <(compgen -W "32 40 48 56 64 80 96 112 128 160 192 224 256 320" -- "$cur")
            return 0
            ;;
        --set)
            mapfile -t COMPREPLY < <(compgen -W "title= artist= album= year= comment= track=
                genre= othergenrename= composer= originalartist= copyright= encodedby=
                linkto= lyrics= playcounter= artisturl= audiourl= buyurl=" -- "$cur")
            compopt -o nospace 2>/dev/null
            return 0
            ;;
        --volume-id | --speed | --jobs | --mp3-bitrate | --mp3-quality | --mp3-max-vbr | \
            --wav-rate | --wav-bits | --wav-channels | --wma-codec | --wma-format | \
            --ogg-bitrate | --ogg-quality | --ape-level | --level | --title | --artist | \
            --album | --track | --year | --genre | --comment | --loudness-target)
            return 0
            ;;
    esac

    # After "--" every word is a file.
    local i
    for ((i = 2; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            options=
            break
        fi
    done
    if [[ $cur == -* && -n $options ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
}

complete -F _vantrel_cli vantrel-cli
