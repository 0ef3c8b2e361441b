/* Quorvale: ACT! import.                                              */
/* Arguments: the contacts file of ACT! (58 columns, "," between them)  */
/* and, optionally, its notes file (a block of notes, history and       */
/* activities per contact). Each contact becomes an Individual or a     */
/* Business with its addresses, phones, code, documents and note; the   */
/* block of its contact and company name, wherever it stands in the     */
/* notes file, adds notes and Action items, linked from the contact.    */
/* Variables of this script begin with "k_": the others are the         */
/* columns' own.                                                        */
k_fileIn1 = arg(1)
k_fileIn2 = arg(2)

if k_fileIn1 = '' then do
  call DisplayMessage 'The following arguments are expected: FILEIN1 FILEIN2' || '0A'x || '    FILEIN1 is required.'
  exit 10006
end
if \OpenFile(k_fileIn1) then exit 10012
if \LookUpTypes() then do
  call stream k_fileIn1, 'C', 'CLOSE'
  exit 10012
end
k_crlf = '0D0A'x
k_blocks = 0
k_queue. = ''
if k_fileIn2 \== '' then do
  if \OpenFile(k_fileIn2) then do
    call stream k_fileIn1, 'C', 'CLOSE'
    exit 10012
  end
  call ReadBlocks
  call stream k_fileIn2, 'C', 'CLOSE'
end
call SetDefaultDelimiter ','

k_columns = 'Business Name,FullName,Address1,Address2,Address3,City,State,Zip,BusPhone,Fax,' ||,
  'BusPhoneExt,FaxExt,Job Title,Asst,Informal Name,Result,Codeval,Refby,u1,u2,' ||,
  'u3,u4,u5,u6,u7,u8,u9,u10,u11,u12,' ||,
  'u13,u14,u15,HomePhone,HomeExt,HomeAdd1,HomeAdd2,HomeCity,HomeState,HomeZip,' ||,
  'Alt1Name,Alt1Title,Alt1Phone,Alt1Ext,Alt2Name,Alt2Title,Alt2Phone,Alt2Ext,Letter,Owner,' ||,
  'Mgr,CountryPhoneCode,CellPhone,Library,First Name,Last Name,Email,EmailServer'

contactName = ''
companyName = ''
k_end = 0
do until k_end
  k_line = ReadLine(k_fileIn1)
  if k_line == '' then iterate
  k_isBusiness = StartContact(k_line)
  call ImportContact k_isBusiness
  /* Two blocks of one contact and company go to its contacts in turn. */
  k_key = BlockKey(FullName, BusinessName)
  if k_queue.k_key \== '' then do
    k_b = word(k_queue.k_key, 1)
    k_queue.k_key = subword(k_queue.k_key, 2)
    contactName = k_contact.k_b
    companyName = k_company.k_b
    call ImportDetails k_b
  end
  call SaveRec 0
end
call stream k_fileIn1, 'C', 'CLOSE'
exit 0

/* ---- The notes file ---- */

/* The blocks of the notes file, each waiting in the queue of its key.  */
/* A block opens with a line holding "CONTACT:=" followed by one        */
/* holding "COMPANY:="; its sections follow "NOTES:=", "HISTORY:=" and  */
/* "ACTIVITIES:=".                                                      */
ReadBlocks:
  k_count = 0
  k_end = 0
  do until k_end
    k_line = ReadLine(k_fileIn2)
    if k_end then leave
    k_count = k_count + 1
    k_all.k_count = k_line
  end
  k_section = 0
  do k_i = 1 to k_count
    k_line = k_all.k_i
    k_next = k_i + 1
    if pos('CONTACT:=', k_line) > 0 & k_i < k_count then
      if pos('COMPANY:=', k_all.k_next) > 0 then do
        k_blocks = k_blocks + 1
        k_contact.k_blocks = substr(k_line, 10)
        k_company.k_blocks = substr(k_all.k_next, 10)
        k_notes.k_blocks.0 = 0
        k_history.k_blocks.0 = 0
        k_activities.k_blocks.0 = 0
        k_key = BlockKey(k_contact.k_blocks, k_company.k_blocks)
        k_queue.k_key = k_queue.k_key k_blocks
        k_section = 0
        k_i = k_next
        iterate
      end
    if k_blocks = 0 then iterate
    select
      when k_section = 0 & k_line == 'NOTES:=' then k_section = 1
      when k_section = 1 & k_line == 'HISTORY:=' then k_section = 2
      when k_section = 2 & k_line == 'ACTIVITIES:=' then k_section = 3
      when k_section = 1 then
        if k_line \== 'There are no notes for this contact.' then call AddBlockLine 'K_NOTES', k_line
      when k_section = 2 then
        if k_line \== '' & k_line \== 'You have no history for this contact.' then
          call AddBlockLine 'K_HISTORY', k_line
      when k_section = 3 then
        if k_line \== '' & k_line \== 'There are no activities for this contact.' then
          call AddBlockLine 'K_ACTIVITIES', k_line
      otherwise nop
    end
  end
  return

/* Appends a line to the section (the name of its stem) of the last block. */
AddBlockLine:
  k_at = arg(1) || '.' || k_blocks || '.'
  k_n = value(k_at || '0') + 1
  call value k_at || k_n, arg(2)
  call value k_at || '0', k_n
  return

/* The queue name of a contact and company: any text, as hex digits. */
BlockKey: procedure
  return 'K' || c2x(arg(1)) || 'X' || c2x(arg(2))

/* A block's notes after the contact's own, and an Action item for each */
/* line of its history and activities.                                  */
ImportDetails:
  k_b = arg(1)
  k_text = notes
  if k_text \== '' then k_text = k_text || k_crlf
  do k_j = 1 to k_notes.k_b.0
    k_part = k_notes.k_b.k_j
    if k_part == '' then k_part = ' '
    k_text = k_text || k_part || k_crlf
  end
  if k_text \== '' then do
    k_text = StripLineEnds(k_text, 0)
    call SetField k_noteField, k_text, 'String', 'Cur'
  end
  notes = k_text
  do k_j = 1 to k_history.k_b.0
    call FourFields k_history.k_b.k_j
    call AddAction k_field.1, TimeOf(k_field.2), HistoryType(k_field.3), 1, k_field.4
  end
  do k_j = 1 to k_activities.k_b.0
    call FourFields k_activities.k_b.k_j
    call AddAction k_field.2, TimeOf(k_field.3), k_field.1, 0, k_field.4
  end
  return

/* k_field.1 to k_field.4: the text up to each tab, the rest of the line */
/* again once no tab is left; each without blanks at its ends.           */
FourFields:
  k_rest = arg(1)
  do k_f = 1 to 4
    k_tab = pos('09'x, k_rest)
    if k_tab = 0 then k_field.k_f = strip(k_rest)
    else do
      k_field.k_f = strip(left(k_rest, k_tab - 1))
      k_rest = substr(k_rest, k_tab + 1)
    end
  end
  return

TimeOf: procedure
  if arg(1) == 'None' then return ''
  return arg(1)

HistoryType: procedure
  select
    when arg(1) == 'Meeting Held' | arg(1) == 'Last Meet' then return 'Meet'
    when arg(1) == 'Completed Call' then return 'Call'
    when arg(1) == 'To-do Done' then return 'To-do'
    when arg(1) == 'Letter Name' then return 'Letter'
    otherwise return arg(1)
  end

/* ---- The contact ---- */

/* "Cur" becomes a new Individual, or a Business when the line names no */
/* person but a business, filled from the columns; 1 for a Business.     */
StartContact:
  k_text = arg(1)
  k_type = GetTypeGivenName('Individual')
  call SetDefaultType k_type
  call SetHeaderLine k_columns
  call SetRexxVariables k_text
  k_business = FullName == '' & BusinessName \== ''
  if k_business then do
    k_type = GetTypeGivenName('Business')
    call SetDefaultType k_type
    call SetHeaderLine k_columns
    call SetRexxVariables k_text
    parse value 4 5 6 7 with k_addressesField k_phonesField k_codesField k_noteField
  end
  else parse value 12 13 14 15 with k_addressesField k_phonesField k_codesField k_noteField
  call GetRec 'New', k_type
  call SetRecFromRexxVariables
  return k_business

ImportContact:
  k_business = arg(1)
  if \k_business & FullName \== '' then call ImportNames

  k_address = Address1
  if Address2 \== '' then k_address = k_address || k_crlf || Address2
  if Address3 \== '' then k_address = k_address || k_crlf || Address3
  if k_address \== '' | City \== '' | State \== '' | Zip \== '' then
    call AddAddress 2, k_address, City, State, Zip
  k_address = HomeAdd1
  if HomeAdd2 \== '' then k_address = k_address || k_crlf || HomeAdd2
  if k_address \== '' | HomeCity \== '' | HomeState \== '' | HomeZip \== '' then
    call AddAddress 1, k_address, HomeCity, HomeState, HomeZip
  if Email \== '' | EmailServer \== '' then call AddAddress 4, Email, '', '', '', EmailServer

  k_phone = WithExtension(BusPhone, BusPhoneExt)
  if k_phone \== '' then do
    if CountryPhoneCode == '' | CountryPhoneCode == '1' then call AddPhone 2, k_phone
    else call AddPhone 2, k_phone, 'country code = ' || CountryPhoneCode
  end
  k_phone = WithExtension(Fax, FaxExt)
  if k_phone \== '' then call AddPhone 6, k_phone
  k_phone = WithExtension(HomePhone, HomeExt)
  if k_phone \== '' then call AddPhone 1, k_phone
  k_phone = WithExtension(Alt1Phone, Alt1Ext)
  if k_phone \== '' | Alt1Name \== '' then call AddPhone 2, k_phone, AltNote(Alt1Name, Alt1Title)
  k_phone = WithExtension(Alt2Phone, Alt2Ext)
  if k_phone \== '' | Alt2Name \== '' then call AddPhone 2, k_phone, AltNote(Alt2Name, Alt2Title)
  if CellPhone \== '' then call AddPhone 4, CellPhone

  if Codeval \== '' then do
    call GetSubRec k_codesField, 0
    k_codeType = ConvertStringToDefineableComboBox(Codeval, k_codeTypeType, 1)
    call SetField 1, k_codeType, 'Int', 'SubRec'
    call AddRec , 0, 'SubRec'
  end
  call AddDocument Letter, 'Letter'
  call AddDocument Library, 'Library'

  k_note = ''
  call NoteLine 'Assistant: ', Asst
  call NoteLine 'Referred by ', Refby
  do k_u = 1 to 15
    call NoteLine 'User field' || k_u || ': ', value('u' || k_u)
  end
  k_note = StripLineEnds(k_note, 1)
  if k_note \== '' then call SetField k_noteField, k_note, 'String', 'Cur'
  notes = k_note
  return

NoteLine:
  if arg(2) \== '' then k_note = k_note || arg(1) || arg(2) || k_crlf
  return

/* Salutation, middle name and suffix around FirstName and LastName. */
ImportNames:
  k_n = min(words(FullName), 50)
  do k_i = 1 to k_n
    k_word.k_i = strip(word(FullName, k_i), 'B', ',')
  end
  k_firstPos = 0
  k_lastPos = 0
  do k_i = 1 to k_n
    if FirstName \== '' & k_word.k_i == FirstName then k_firstPos = k_i
    if LastName \== '' & k_word.k_i == LastName then k_lastPos = k_i
  end
  if k_firstPos = 0 then k_firstPos = 1
  if k_lastPos = 0 then k_lastPos = k_n
  call SetField 2, JoinWords(1, k_firstPos - 1), 'String', 'Cur'
  call SetField 4, JoinWords(k_firstPos + 1, k_lastPos - 1), 'String', 'Cur'
  call SetField 6, JoinWords(k_lastPos + 1, k_n), 'String', 'Cur'
  return

/* The words from..to of k_word. joined by single blanks. */
JoinWords:
  k_joined = ''
  do k_j = max(arg(1), 1) to min(arg(2), k_n)
    if k_joined \== '' then k_joined = k_joined || ' '
    k_joined = k_joined || k_word.k_j
  end
  return strip(k_joined)

/* A phone with its extension appended (also to an empty phone). */
WithExtension: procedure
  if arg(2) == '' then return arg(1)
  return arg(1) || ' Ext: ' || arg(2)

AltNote: procedure
  if arg(2) == '' then return arg(1)
  return arg(1) || ' ' || arg(2)

/* An address of the kind with its address, city, state, zip code and, */
/* when given, note.                                                    */
AddAddress:
  call GetSubRec k_addressesField, 0
  call SetField 1, arg(1), 'Int', 'SubRec'
  call SetField 3, arg(2), 'String', 'SubRec'
  call SetField 4, arg(3), 'String', 'SubRec'
  call SetField 5, arg(4), 'String', 'SubRec'
  call SetField 6, arg(5), 'String', 'SubRec'
  if arg(6, 'E') then call SetField 8, arg(6), 'String', 'SubRec'
  call AddRec , 0, 'SubRec'
  return

/* A phone of the kind with, when given, its note. */
AddPhone:
  call GetSubRec k_phonesField, 0
  call SetField 1, arg(1), 'Int', 'SubRec'
  call SetField 2, arg(2), 'String', 'SubRec'
  if arg(3, 'E') then call SetField 3, arg(3), 'String', 'SubRec'
  call AddRec , 0, 'SubRec'
  return

/* A File item of the named File Type, saved and linked from the contact. */
AddDocument:
  if arg(1) == '' then return
  call GetRec 'New', k_fileType, 'Temp'
  k_fileTypeNum = ConvertStringToDefineableComboBox(arg(2), k_fileTypeType, 1)
  call SetField 1, k_fileTypeNum, 'Int', 'Temp'
  call SetField 2, arg(1), 'String', 'Temp'
  k_file = AddRec(, 0, 'Temp')
  if k_file > 0 then call AddLink k_file
  return

/* An Action item saved before its contact and linked from it. */
AddAction:
  call GetRec 'New', k_actionType, 'Temp'
  k_typeNum = ConvertStringToDefineableComboBox(arg(3), k_actionTypeType, 1)
  call SetField 1, k_typeNum, 'Int', 'Temp'
  call SetField 2, arg(4), 'Int', 'Temp'
  call SetField 3, arg(1), 'Date', 'Temp'
  call SetField 4, arg(2), 'Time', 'Temp'
  call SetField 7, arg(5), 'String', 'Temp'
  call SetField 5, 1, 'Int', 'Temp'
  k_action = AddRec(, 0, 'Temp')
  if k_action > 0 then call AddLink k_action
  return

/* ---- Helpers ---- */

/* The record types by name; 0 after a message naming one that is missing. */
LookUpTypes:
  k_individual = GetTypeGivenName('Individual')
  k_businessType = GetTypeGivenName('Business')
  k_actionType = GetTypeGivenName('Action')
  k_actionTypeType = GetTypeGivenName('Action Type')
  k_codeTypeType = GetTypeGivenName('Code Type')
  k_fileType = GetTypeGivenName('File')
  k_fileTypeType = GetTypeGivenName('File Type')
  k_needed = 'Individual' k_individual 'Business' k_businessType 'Action' k_actionType,
    'Action_Type' k_actionTypeType 'Code_Type' k_codeTypeType 'File' k_fileType 'File_Type' k_fileTypeType
  do k_i = 1 to words(k_needed) by 2
    if word(k_needed, k_i + 1) = 0 then do
      call DisplayMessage "The import needs the item type '" || translate(word(k_needed, k_i), ' ', '_') ||,
        "', which this item database does not have.  Nothing was imported."
      return 0
    end
  end
  return 1

/* Text without CR and LF at its end (and its start when both). */
StripLineEnds: procedure
  text = arg(1)
  both = arg(2)
  do while text \== '' & verify(right(text, 1), '0D0A'x) = 0
    text = left(text, length(text) - 1)
  end
  if both then do while text \== '' & verify(left(text, 1), '0D0A'x) = 0
    text = substr(text, 2)
  end
  return text

/* Opens a file for reading; 0 after the message when it cannot be. */
OpenFile: procedure
  parse arg name
  if stream(name, 'C', 'QUERY EXISTS') = '' | stream(name, 'C', 'OPEN READ') \= 'READY:' then do
    call DisplayMessage "Unable to open file '" || name || "'"
    return 0
  end
  return 1

/* The next line without its line end (CR LF or LF); empty, and k_end 1, */
/* once the file has no more. The end shows as an empty line that leaves  */
/* the stream not ready: lines() would look at the file's end again for   */
/* every line.                                                            */
ReadLine: procedure expose k_end
  parse arg name
  line = linein(name)
  if line == '' then if stream(name, 'S') \== 'READY' then k_end = 1
  if right(line, 1) == '0D'x then line = left(line, length(line) - 1)
  return line
