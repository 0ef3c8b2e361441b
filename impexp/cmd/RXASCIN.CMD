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
/* Strict: a blank or a tab is a delimiter of its own. */
if DELIMITER == '' then DELIMITER = ','
if ITEMTYPE = '' then ITEMTYPE = 0
call SetDefaultDelimiter DELIMITER
call SetDefaultType ITEMTYPE
k_delimiter = DELIMITER

/* The file is read line by line: a record costs the same wherever it */
/* stands. A quoted value may go on over line ends, which it keeps     */
/* exactly as the file holds them.                                     */
if \OpenFile(FILEIN) then exit 10012
k_headerSeparators = k_delimiter || ',' || '09'x
k_end = 0
if HEADERFILE == FILEIN then do
  header = NoByteOrderMark(linein(FILEIN))
  if QuoteOpen(header, k_headerSeparators) then header = RestOfRecord(FILEIN, k_headerSeparators, header)
end
else do
  if \OpenFile(HEADERFILE) then do
    call stream FILEIN, 'C', 'CLOSE'
    exit 10012
  end
  header = NoByteOrderMark(linein(HEADERFILE))
  if QuoteOpen(header, k_headerSeparators) then header = RestOfRecord(HEADERFILE, k_headerSeparators, header)
  call stream HEADERFILE, 'C', 'CLOSE'
  k_end = 0
end
call SetHeaderLine header

/* The data file's first line is data when the header came from elsewhere. */
/* The end shows as an empty line that leaves the stream not ready (lines() */
/* would look at the file's end again for every line), or as k_end once a    */
/* record ran to it.                                                         */
k_first = HEADERFILE \== FILEIN
do until k_end
  line = linein(FILEIN)
  if line == '' then if stream(FILEIN, 'S') \== 'READY' then leave
  if k_first then line = NoByteOrderMark(line)
  k_first = 0
  /* A line without quotes is a record: no call is made for it. */
  if pos('"', line) > 0 then if QuoteOpen(line, k_delimiter) then line = RestOfRecord(FILEIN, k_delimiter, line)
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

/* The text without the UTF-8 byte order mark a spreadsheet writes first. */
NoByteOrderMark: procedure
  parse arg text
  if left(text, 3) == 'EFBBBF'x then return substr(text, 4)
  return text

/* The record that the line begins and leaves inside a quoted value:  */
/* the file's next lines follow, each after the line end the file     */
/* holds, until the value closes. k_end becomes 1 when the record     */
/* runs to the end of the file.                                       */
RestOfRecord: procedure expose k_end
  parse arg name, separators, record
  do until \QuoteOpen(record, separators)
    at = stream(name, 'C', 'QUERY POSITION READ CHAR')
    record = record || LineEnd(name, at)
    if at > stream(name, 'C', 'QUERY SIZE') then do
      k_end = 1
      leave
    end
    record = record || linein(name)
  end
  return record

/* The line end (CR LF, LF or CR) of the line read last, the read position */
/* at, which it leaves there; empty after a last line without line end.    */
LineEnd: procedure
  parse arg name, at
  start = max(at - 2, 1)
  ends = charin(name, start, at - start)
  if ends == '0D0A'x then return ends
  if verify(right(ends, 1), '0D0A'x) = 0 then return right(ends, 1)
  return ''

/* 1 when the text ends inside a quoted value: a value opening with a */
/* quote (after blanks, unless a blank separates) runs to a quote that */
/* is not doubled; other values run to the next separator. Only the    */
/* quotes are visited: one opens a value where nothing but blanks      */
/* stands between it and a separator or the start.                     */
QuoteOpen: procedure
  parse arg text, separators
  blankSeparates = pos(' ', separators) > 0
  at = 1
  do forever
    q = pos('"', text, at)
    if q = 0 then return 0
    at = q + 1
    b = q - 1
    if \blankSeparates then do while b > 0
      if substr(text, b, 1) \== ' ' then leave
      b = b - 1
    end
    if b > 0 then if pos(substr(text, b, 1), separators) = 0 then iterate
    do forever
      close = pos('"', text, at)
      if close = 0 then return 1
      if substr(text, close + 1, 1) \== '"' then leave
      at = close + 2
    end
    at = close + 1
  end
