# fish completion for pendulo(1). Project, task and setting names come from `pendulo __complete`.

set -l verbs start update stop toggle resume status show report add edit delete merge invoice export import settings dropbox sync doctor help
set -l report_verbs report invoice export

complete -c pendulo -f
complete -c pendulo -n "not __fish_seen_subcommand_from $verbs" -s h -l help -d 'Show the help'
complete -c pendulo -n "not __fish_seen_subcommand_from $verbs" -s v -l version -d 'Show the version'
complete -c pendulo -n "not __fish_seen_subcommand_from $verbs" -a '(pendulo __complete verbs)'
complete -c pendulo -n "not __fish_seen_subcommand_from $verbs" -a help -d 'Show the help of a command'
complete -c pendulo -n "__fish_seen_subcommand_from $verbs" -s h -l help -d 'Show the help'
complete -c pendulo -n "__fish_seen_subcommand_from $verbs" -l help-all -d 'Show the help'
complete -c pendulo -n "__fish_seen_subcommand_from help" -a '(pendulo __complete verbs)'

complete -c pendulo -n "__fish_seen_subcommand_from status" -l json -d 'One JSON object'
complete -c pendulo -n "__fish_seen_subcommand_from show" -a 'main report preferences'

complete -c pendulo -n "__fish_seen_subcommand_from $report_verbs" -l period -x -a 'day week month all' -d 'The period around the date'
complete -c pendulo -n "__fish_seen_subcommand_from $report_verbs" -l date -x -d 'A day in the period (YYYY-MM-DD)'
complete -c pendulo -n "__fish_seen_subcommand_from $report_verbs" -l search -x -d 'Only activities whose text contains TEXT'
complete -c pendulo -n "__fish_seen_subcommand_from $report_verbs" -l project -x -a '(pendulo __complete projects)' -d 'Only activities of this project'
complete -c pendulo -n "__fish_seen_subcommand_from $report_verbs" -l task -x -a '(pendulo __complete tasks)' -d 'Only activities with this task'
complete -c pendulo -n "__fish_seen_subcommand_from $report_verbs add edit merge" -l invoiced -x -a 'yes no' -d 'Invoiced or not'

complete -c pendulo -n "__fish_seen_subcommand_from report" -l duration-format -x -a 'formatted minutes decimal' -d 'How durations are written'
complete -c pendulo -n "__fish_seen_subcommand_from report" -l uids -d 'Start each row with the uid'
complete -c pendulo -n "__fish_seen_subcommand_from add edit" -l from -x -d 'The start (YYYY-MM-DD HH:MM)'
complete -c pendulo -n "__fish_seen_subcommand_from add edit" -l to -x -d 'The end (YYYY-MM-DD HH:MM)'
complete -c pendulo -n "__fish_seen_subcommand_from edit" -l text -x -d 'The new text'
complete -c pendulo -n "__fish_seen_subcommand_from invoice" -l undo -d 'Mark as not invoiced'
complete -c pendulo -n "__fish_seen_subcommand_from export" -l format -x -a 'csv xml' -d 'The file format'
complete -c pendulo -n "__fish_seen_subcommand_from export" -s o -l output -r -F -d 'The file to write'
complete -c pendulo -n "__fish_seen_subcommand_from import" -l from -x -a 'xml timewarrior toggl hamster watson watson-log' -d 'The file\'s format'
complete -c pendulo -n "__fish_seen_subcommand_from import" -l dry-run -d 'List what would be imported'
complete -c pendulo -n "__fish_seen_subcommand_from import" -F -a '(__fish_complete_suffix .xml)'
complete -c pendulo -n "__fish_seen_subcommand_from settings" -a '(pendulo __complete settings)'
complete -c pendulo -n "__fish_seen_subcommand_from dropbox" -a 'connect status disconnect'
complete -c pendulo -n "__fish_seen_subcommand_from dropbox" -l code -d 'Paste the code Dropbox\'s page shows'
complete -c pendulo -n "__fish_seen_subcommand_from dropbox" -l token -x -d 'An access token'
