/* Quorvale: delimited text import.                                    */
/* Arguments: the data file, the header file (the data file's first    */
/* line when empty), the delimiter ("," when empty) and the number of  */
/* the item type whose records each line becomes.                      */
parse arg FILEIN, HEADERFILE, DELIMITER, ITEMTYPE

if FILEIN = '' then do
  call DisplayMessage 'The following arguments are expected: FILEIN HEADERFILE DELIMITER' || '0A'x ||,
    '    FILEIN is required.' || '0A'x ||,
    '    HEADERFILE will default to FILEIN if not given.' || '0A'x ||,
    "    DELIMITER will default to ',' if not given."
  exit 10006
end
if HEADERFILE = '' then HEADERFILE = FILEIN
if DELIMITER = '' then DELIMITER = ','
if ITEMTYPE = '' then ITEMTYPE = 0
call SetDefaultDelimiter DELIMITER
call SetDefaultType ITEMTYPE

if \OpenFile(FILEIN) then exit 10012
if HEADERFILE == FILEIN then
  header = ReadLine(FILEIN)
else do
  if \OpenFile(HEADERFILE) then do
    call stream FILEIN, 'C', 'CLOSE'
    exit 10012
  end
  header = ReadLine(HEADERFILE)
  call stream HEADERFILE, 'C', 'CLOSE'
end
call SetHeaderLine header

do while lines(FILEIN) > 0
  line = ReadLine(FILEIN)
  if line == '' then iterate
  call GetRec 'New', ITEMTYPE
  call SetRexxVariables line
  call SetRecFromRexxVariables
  call SaveRec
end
call stream FILEIN, 'C', 'CLOSE'
exit 0

/* Opens a file for reading; 0 after the message when it cannot be. */
OpenFile: procedure
  parse arg name
  if stream(name, 'C', 'QUERY EXISTS') = '' | stream(name, 'C', 'OPEN READ') \= 'READY:' then do
    call DisplayMessage "Unable to open file '" || name || "'"
    return 0
  end
  return 1

/* The next line without its line end (CR LF or LF). */
ReadLine: procedure
  parse arg name
  line = linein(name)
  if right(line, 1) == '0D'x then line = left(line, length(line) - 1)
  return line
